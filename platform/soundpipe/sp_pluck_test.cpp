/*
 * Checks the pitch, level and decay of the plucked string from rendered output. Pitch is measured
 * for requests above, at and below the lowest frequency given to init, and the decay by comparing
 * RMS at the start and end of a long render.
 */
#include "platform/soundpipe/sp_pluck.hpp"

#include <gtest/gtest.h>

#include "platform/soundpipe/testing/sp_generate.hpp"

TEST(sp_pluck, SoundsAtItsFrequencyRaisedByOctavesToItsLowest) {
    spm::Context sp;
    const struct {
        // Against a lowest of 110, a request of 55 doubles once to 110, while 30 doubles twice to
        // 120.
        float freq, heard;
    } cases[] = {{220, 220}, {110, 110}, {55, 110}, {30, 120}, {1000, 1000}, {0, 110}, {NAN, 110}};
    for (const auto& c : cases) {
        sp_pluck* p = nullptr;
        sp_pluck_create(&p);
        sp_pluck_init(sp, p, 110);
        p->freq = c.freq;
        p->amp = 0.5f;
        const auto s = spm::render(sp.sp, p, sp_pluck_compute, 22050, true);
        EXPECT_NEAR(spm::fundamental(s, 44100, 0, 4096), c.heard, c.heard * 0.01) << c.freq;
        EXPECT_LE(spm::peak(s), 0.5);
        EXPECT_GT(spm::rms(s, 0, 2000), 0.05);
        sp_pluck_destroy(&p);
    }
}

TEST(sp_pluck, IsSilentUntilPluckedAndATriggerRestartsIt) {
    spm::Context sp;
    sp_pluck* p = nullptr;
    sp_pluck_create(&p);
    sp_pluck_init(sp, p, 110);
    p->freq = 440;
    p->amp = 5;
    EXPECT_EQ(spm::peak(spm::render(sp.sp, p, sp_pluck_compute, 1000)), 0.0);
    const auto first = spm::render(sp.sp, p, sp_pluck_compute, 44100 * 3, true);
    EXPECT_GT(spm::peak(first), 1.0) << "amp is not limited";
    // Compares the first and last 4410 samples, 0.1 s each, of a three-second ring.
    const double start = spm::rms(first, 0, 4410), end = spm::rms(first, first.size() - 4410);
    EXPECT_LT(end, start * 0.7) << "it rings down";
    const auto again = spm::render(sp.sp, p, sp_pluck_compute, 4410, true);
    EXPECT_GT(spm::rms(again), end * 1.5);
    sp_pluck_destroy(&p);
}
