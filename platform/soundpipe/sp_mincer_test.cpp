/*
 * Plays a two-tone table through the module at held positions and checks pitch, level and
 * steadiness, then the cases that must stay silent. `File` owns the table and has to outlive each
 * `play` that reads it.
 */
#include "platform/soundpipe/sp_mincer.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/soundpipe/testing/sp_generate.hpp"

namespace {
struct File {
    sp_ftbl* ft = nullptr;
    // One second: 440 Hz for its first half, 660 Hz for its second.
    explicit File(sp_data* sp) {
        sp_ftbl_create(sp, &ft, 44100);
        for (std::size_t i = 0; i < 44100; ++i)
            ft->tbl[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * (i < 22050 ? 440.0 : 660.0) * double(i) / 44100));
    }
    ~File() { sp_ftbl_destroy(&ft); }
};

// The fields are set after init because init resets them to their defaults.
spm::Signal play(sp_data* sp, sp_ftbl* ft, float time, float pitch, std::size_t n, float amp = 1) {
    sp_mincer* m = nullptr;
    sp_mincer_create(&m);
    sp_mincer_init(sp, m, ft, 2048);
    m->time = time;
    m->pitch = pitch;
    m->amp = amp;
    auto s = spm::render(sp, m, sp_mincer_compute, n);
    sp_mincer_destroy(&m);
    return s;
}
}  // namespace

TEST(sp_mincer, AHeldPositionFreezesTheSoundThereAtThePitchRatio) {
    spm::Context sp;
    File file(sp);
    const struct {
        // 0.25 s lies in the 440 Hz half and 0.75 s in the 660 Hz half; the ratio then scales
        // them, as in 660 * 0.5 = 330. Even at pitch 2 the grains stay within one half.
        float time, pitch, heard;
    } cases[] = {{0.25f, 1, 440}, {0.75f, 1, 660}, {0.25f, 2, 880}, {0.75f, 0.5f, 330}};
    for (const auto& c : cases) {
        const auto s = play(sp, file.ft, c.time, c.pitch, 44100);
        SCOPED_TRACE(c.heard);
        EXPECT_NEAR(spm::peakFrequency(s, 44100, 4096, 16384), c.heard, 2.0);
        // Steady: the level of one stretch is the level of the next.
        const double a = spm::rms(s, 8192, 16384), b = spm::rms(s, 30000, 38192);
        // A sine of peak 0.5 has an RMS of 0.354; measuring from sample 8192 skips the fade-in.
        EXPECT_NEAR(a, 0.5 / std::sqrt(2.0), 0.06);
        EXPECT_NEAR(b / a, 1.0, 0.05);
    }
    EXPECT_NEAR(spm::rms(play(sp, file.ft, 0.25f, 1, 20000, 0.5f), 8192), 0.25 / std::sqrt(2.0), 0.03);
}

TEST(sp_mincer, IsSilentWithoutATableAndAfterARefusedInit) {
    spm::Context sp;
    EXPECT_EQ(spm::peak(play(sp, nullptr, 0, 1, 5000)), 0.0);
    File file(sp);
    sp_mincer* m = nullptr;
    sp_mincer_create(&m);
    // 4 is below the smallest accepted window of 16.
    EXPECT_EQ(sp_mincer_init(sp, m, file.ft, 4), SP_NOT_OK);
    EXPECT_EQ(spm::peak(spm::render(sp.sp, m, sp_mincer_compute, 1000)), 0.0);
    sp_mincer_destroy(&m);
}
