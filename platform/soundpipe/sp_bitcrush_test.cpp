/*
 * Checks the crusher's two effects separately: a slow ramp at full rate counts quantiser levels,
 * then a fast-changing tone at 24 bits counts how often the held value moves.
 */
#include "platform/soundpipe/sp_bitcrush.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/soundpipe/testing/sp_measure.hpp"

TEST(sp_bitcrush, QuantisesToTheBitDepthAndHoldsAtTheSampleRate) {
    spm::Context sp(44100);
    sp_bitcrush* b = nullptr;
    sp_bitcrush_create(&b);
    sp_bitcrush_init(sp, b);
    EXPECT_EQ(b->bitdepth, 8.0f);
    EXPECT_EQ(b->srate, 10000.0f);
    struct Case {
        float bits;
        std::size_t levels;  // distinct values over a -1..1 ramp
    };
    // At the context's rate the phase gains 1 per call, so each input is quantised and none is
    // held.
    b->srate = 44100;
    // 3 bits give 4 steps per unit, so -4..4 makes 9 levels; 0 bits is raised to 1, leaving -1, 0
    // and 1.
    for (Case c : {Case{3, 9}, Case{1, 3}, Case{0, 3}, Case{8, 257}}) {
        SCOPED_TRACE(c.bits);
        b->bitdepth = c.bits;
        std::set<float> seen;
        for (int i = 0; i <= 20000; ++i) {
            float in = -1.0f + 2.0f * i / 20000, out = 0;
            sp_bitcrush_compute(sp, b, &in, &out);
            seen.insert(out);
            // Rounding errs by at most half a step, 0.125 at 3 bits.
            EXPECT_LE(std::fabs(out - in), 1.0f / std::exp2(std::max(c.bits, 1.0f) - 1) / 2 + 1e-6f);
        }
        EXPECT_EQ(seen.size(), c.levels);
    }
    b->bitdepth = 24;
    for (float rate : {1000.0f, 10000.0f, 0.0f}) {
        SCOPED_TRACE(rate);
        b->srate = rate;
        int changes = 0;
        float prev = 0;
        for (int i = 0; i < 44100; ++i) {
            float in = std::sin(i * 0.37f) * 0.9f + 0.05f, out = 0;  // changes every sample
            sp_bitcrush_compute(sp, b, &in, &out);
            changes += out != prev;
            prev = out;
        }
        // A rate of 0 is raised to 1 Hz, so about one change is expected in the second.
        EXPECT_NEAR(changes, std::max(rate, 1.0f), 2.0);
    }
    sp_bitcrush_destroy(&b);
}
