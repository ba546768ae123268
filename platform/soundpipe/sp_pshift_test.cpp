/*
 * Runs sines through the pitch shifter and checks frequency, loudness and bounds. The first test
 * compares the strongest output frequency with the equal-tempered target for several shifts and
 * windows; the second keeps one shifter running while its window and crossfade jump between
 * extreme settings.
 */
#include "platform/soundpipe/sp_pshift.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/soundpipe/testing/sp_measure.hpp"

TEST(sp_pshift, MovesASineByTheSetSemitones) {
    const int sr = 44100;
    spm::Context sp(sr);
    auto in = spm::sine(441, sr, sr, 0.5);
    struct Case {
        float shift, window;
    };
    for (Case c : {Case{0, 1024}, Case{12, 1024}, Case{-12, 1024}, Case{7, 1024}, Case{-5, 1024}, Case{24, 1024},
                   Case{-24, 1024}, Case{7, 4000}, Case{-3, 4000}}) {
        SCOPED_TRACE(testing::Message() << c.shift << " st, window " << c.window);
        sp_pshift* p = nullptr;
        sp_pshift_create(&p);
        sp_pshift_init(sp, p);
        p->shift = c.shift;
        p->window = c.window;
        spm::Signal out(in.size());
        for (std::size_t i = 0; i < in.size(); ++i) sp_pshift_compute(sp, p, &in[i], &out[i]);
        double expected = 441.0 * std::exp2(c.shift / 12.0);
        // The window sweeps repeat at sr * |1 - ratio| / window Hz; the sound lands on that grid
        // around the input frequency, so the pitch is right to within half its spacing.
        double grid = sr * std::fabs(1.0 - std::exp2(c.shift / 12.0)) / c.window;
        // Skipping the first quarter second leaves out the line filling up. For +12 at window 1024
        // the grid is 43.07 Hz, so the tolerance is about 22 Hz; for shift 0 it is 0.5 Hz.
        EXPECT_NEAR(spm::peakFrequency(out, sr, sr / 4), expected, grid / 2 + 0.5);
        EXPECT_NEAR(spm::rms(out, sr / 4), spm::rms(in, sr / 4), 0.15 * spm::rms(in));
        sp_pshift_destroy(&p);
    }
}

TEST(sp_pshift, DegenerateWindowsAndFadesStayClean) {
    spm::Context sp(44100);
    sp_pshift* p = nullptr;
    sp_pshift_create(&p);
    sp_pshift_init(sp, p);
    p->shift = 5;
    auto in = spm::sine(300, 44100, 20000, 0.5);
    // Window 0 takes the bypass and 50000 is held to 10000, while a fade of 10000 outlasts the
    // window of 1.
    for (float window : {0.0f, 1.0f, 10000.0f, 50000.0f})
        for (float xfade : {0.0f, 10000.0f}) {
            p->window = window;
            p->xfade = xfade;
            for (float x : in) {
                float y = 0;
                sp_pshift_compute(sp, p, &x, &y);
                ASSERT_TRUE(std::isfinite(y));
                // The crossfade weights sum to 1, so the mix cannot exceed the input's peak of 0.5
                // beyond rounding.
                ASSERT_LE(std::fabs(y), 0.5001f);
            }
        }
    p->window = 0;
    float x = 0.25f, y = 0;
    sp_pshift_compute(sp, p, &x, &y);
    // Exact equality holds because the bypass copies the input.
    EXPECT_EQ(y, 0.25f);
    sp_pshift_destroy(&p);
}
