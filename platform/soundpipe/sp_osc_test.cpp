#include "platform/soundpipe/sp_osc.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/soundpipe/testing/sp_measure.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {
struct OscCase {
    std::size_t tableSize;
    float freq;
    float amp;
};

spm::Signal play(sp_data* sp, sp_ftbl* ft, float freq, float amp, std::size_t n, float phase = 0) {
    sp_osc* osc = nullptr;
    sp_osc_create(&osc);
    sp_osc_init(sp, osc, ft, phase);
    osc->freq = freq;
    osc->amp = amp;
    spm::Signal out(n);
    AllocationCounter counter;
    for (auto& v : out) sp_osc_compute(sp, osc, nullptr, &v);
    EXPECT_EQ(counter.count(), 0u);
    sp_osc_destroy(&osc);
    return out;
}
}  // namespace

TEST(sp_osc, PlaysItsTableAtTheSetFrequencyAndAmplitude) {
    spm::Context sp(44100);
    for (OscCase c : {OscCase{4096, 441.0f, 0.5f}, OscCase{100, 1000.0f, 1.0f}, OscCase{4096, 27.5f, 2.0f},
                      OscCase{257, -300.0f, 1.0f}}) {
        sp_ftbl* ft = nullptr;
        sp_ftbl_create(sp, &ft, c.tableSize);
        for (std::size_t i = 0; i < c.tableSize; ++i) ft->tbl[i] = std::sin(2 * M_PI * i / c.tableSize);
        auto out = play(sp, ft, c.freq, c.amp, 44100);
        SCOPED_TRACE(c.freq);
        EXPECT_NEAR(spm::zeroCrossingFrequency(out, 44100), std::fabs(c.freq), std::fabs(c.freq) * 1e-3);
        EXPECT_NEAR(spm::peak(out), c.amp, c.amp * 0.01);
        sp_ftbl_destroy(&ft);
    }
}

TEST(sp_osc, StartsAtItsInitialPhaseAndIsSilentWithoutATable) {
    spm::Context sp;
    sp_ftbl* ft = nullptr;
    sp_ftbl_create(sp, &ft, 4);
    ft->tbl[0] = 0.1f; ft->tbl[1] = 0.2f; ft->tbl[2] = 0.3f; ft->tbl[3] = 0.4f;
    EXPECT_FLOAT_EQ(play(sp, ft, 1, 1, 1, 0.5f)[0], 0.3f);
    EXPECT_FLOAT_EQ(play(sp, ft, 1, 1, 1, 1.25f)[0], 0.2f);  // phase wraps
    sp_ftbl* empty = nullptr;
    sp_ftbl_create(sp, &empty, 0);
    EXPECT_EQ(spm::peak(play(sp, empty, 440, 1, 100)), 0.0);
    EXPECT_EQ(spm::peak(play(sp, nullptr, 440, 1, 100)), 0.0);
    sp_ftbl_destroy(&empty);
    sp_ftbl_destroy(&ft);
}

// Skipping frames leaves the phase where computing them would: at every step, across wraps, with
// a step that is negative, tiny, a whole cycle or more.
TEST(sp_osc, SkippedFramesLeaveThePhaseWhereComputedOnesDo) {
    spm::Context sp(44100);
    sp_ftbl* ft = nullptr;
    sp_ftbl_create(sp, &ft, 64);
    for (float freq : {441.0f, 3.3f, -517.0f, 1e-3f, 44100.0f, 66150.0f, 20000.0f}) {
        for (std::size_t count : {1u, 3u, 4u, 5u, 37u, 1000u}) {
            sp_osc *skipped = nullptr, *computed = nullptr;
            for (sp_osc** o : {&skipped, &computed}) {
                sp_osc_create(o);
                sp_osc_init(sp, *o, ft, 0.9f);
                (*o)->freq = freq;
            }
            std::vector<float> out(count);
            for (int round = 0; round < 3; ++round) {
                sp_osc_skip(sp, skipped, count);
                sp_osc_compute_block(sp, computed, out.data(), count);
                ASSERT_EQ(skipped->phase, computed->phase) << freq << " Hz, " << count << " frames, round " << round;
            }
            sp_osc_destroy(&skipped);
            sp_osc_destroy(&computed);
        }
    }
    sp_ftbl_destroy(&ft);
}
