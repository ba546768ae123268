/*
 * Gives each table a harmonic of its own, so the strength of each harmonic in the output tells
 * which tables are mixed and by how much. The second test feeds init lists it must refuse and
 * checks that the module then stays silent.
 */
#include "platform/soundpipe/sp_oscmorph.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/soundpipe/testing/sp_generate.hpp"

namespace {
// Table i holds the (i + 1)th harmonic.
struct Tables {
    // The oscillator stores these pointers, so the tables must live until its last compute; the
    // destructor frees them at the end of the test.
    sp_ftbl* t[4] = {};
    explicit Tables(sp_data* sp, std::size_t lastSize = 1024) {
        for (int i = 0; i < 4; ++i) {
            // Just the last table can differ in size, so the size check has to reach the end of
            // the list.
            const std::size_t n = i == 3 ? lastSize : 1024;
            sp_ftbl_create(sp, &t[i], n);
            for (std::size_t k = 0; k < n; ++k) t[i]->tbl[k] = static_cast<float>(std::sin(2 * M_PI * (i + 1) * k / n));
        }
    }
    ~Tables() {
        for (auto*& x : t) sp_ftbl_destroy(&x);
    }
};
}  // namespace

TEST(sp_oscmorph, CrossfadesTheNeighbouringTablesAroundItsPosition) {
    spm::Context sp;
    Tables tables(sp);
    // The position is scaled by 3, the number of gaps between tables: 1/3 lands on table 1 alone,
    // 0.5 on 1.5, halfway between tables 1 and 2.
    const struct {
        float wtpos;
        double harmonic[4];
    } cases[] = {
        {0, {1, 0, 0, 0}},        {1, {0, 0, 0, 1}},   {0.5f, {0, 0.5, 0.5, 0}}, {1.5f, {0, 0.5, 0.5, 0}},
        {1.0f / 3, {0, 1, 0, 0}}, {2, {1, 0, 0, 0}},   {-1, {1, 0, 0, 0}},       {1000, {1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        sp_oscmorph* m = nullptr;
        sp_oscmorph_create(&m);
        EXPECT_EQ(sp_oscmorph_init(sp, m, tables.t, 4, 0), SP_OK);
        m->freq = 100;
        m->amp = 0.5f;
        m->wtpos = c.wtpos;
        // At 44100 Hz this is one second, which holds whole cycles of 100, 200, 300 and 400 Hz, so
        // one harmonic does not leak into another's reading.
        const auto s = spm::render(sp.sp, m, sp_oscmorph_compute, 44100);
        for (int h = 0; h < 4; ++h)
            EXPECT_NEAR(spm::amplitudeAt(s, 100.0 * (h + 1), 44100), 0.5 * c.harmonic[h], 0.005) << c.wtpos << " " << h;
        sp_oscmorph_destroy(&m);
    }
}

TEST(sp_oscmorph, RefusesTablesOfUnequalSizeOrMissingOnesAndStaysSilent) {
    spm::Context sp;
    Tables unequal(sp, 512);
    Tables equal(sp);
    sp_ftbl* missing[4] = {equal.t[0], equal.t[1], nullptr, equal.t[3]};
    sp_oscmorph* m = nullptr;
    sp_oscmorph_create(&m);
    // Capture has to start before init, which prints the message.
    testing::internal::CaptureStdout();
    EXPECT_EQ(sp_oscmorph_init(sp, m, unequal.t, 4, 0), SP_NOT_OK);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "sp_oscmorph: size mismatch\n");
    // Raised from init's 0.2, so the silence comes from the refusal and not from a low gain.
    m->amp = 1;
    EXPECT_EQ(spm::peak(spm::render(sp.sp, m, sp_oscmorph_compute, 1000)), 0.0);
    EXPECT_EQ(sp_oscmorph_init(sp, m, missing, 4, 0), SP_NOT_OK);
    EXPECT_EQ(spm::peak(spm::render(sp.sp, m, sp_oscmorph_compute, 1000)), 0.0);
    sp_oscmorph_destroy(&m);
}
