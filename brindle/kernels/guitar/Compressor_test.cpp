// The gain computer's curve (hard above the knee, a straight line through the knee, none below)
// and the compressor's gain reduction on a steady signal.
#include "brindle/kernels/guitar/Compressor.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

float dB(double db) { return static_cast<float>(std::pow(10.0, db / 20)); }

TEST(CompressorTest, GainCurveHasASoftKnee) {
    struct Case {
        float e, T, R;
        bool limit;
        float expected;
    };
    const Case cases[] = {
        {-3, -20, 1, false, 1},               // ratio 1 never compresses
        {-10, -20, 4, false, dB(-7.5)},       // above the knee: 0.75 × 10 dB
        {-19.5f, -20, 4, false, dB(-0.375)},  // the knee's end uses the full slope
        {-20, -20, 4, false, 1},              // the knee's middle: half slope × 0 dB
        {-19.75f, -20, 4, false, dB(-0.5625 * 0.25)},
        {-30, -20, 4, false, 1},              // below the threshold
        {-10, -20, 4, true, dB(-10)},         // limiting
        {-0.1f, 0, 2, false, 1},              // a 0 dB threshold is never passed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.e);
        EXPECT_NEAR(Compressor::calcCompressorGain(c.e, c.T, c.R, 1, c.limit), c.expected, 1e-5f);
    }
}

TEST(CompressorTest, ReducesASteadyLevelByTheRatio) {
    // 0.5 (−6.02 dB) against −20 dB at 4:1: 0.75 × 13.98 dB of reduction once the envelope settles.
    Compressor c(-20, 4, 1, 50, 44100);
    float y = 0;
    for (int i = 0; i < 44100; ++i) y = c.Process(0.5f, false, 1);
    const double expectedDb = 0.75 * (-20 + 6.0206);
    EXPECT_NEAR(y, 0.5f * dB(expectedDb), 1e-3f);
    EXPECT_NEAR(c.lastGain, dB(expectedDb), 1e-3f);
    // Quiet signals pass; the input gain drives the detector only.
    Compressor quiet(-20, 4, 1, 50, 44100);
    for (int i = 0; i < 4410; ++i) y = quiet.Process(0.05f, false, 1);
    EXPECT_NEAR(y, 0.05f, 1e-6f);
    for (int i = 0; i < 44100; ++i) y = quiet.Process(0.05f, false, 10);
    EXPECT_NEAR(y, 0.05f * dB(expectedDb), 1e-3f);
    // New parameters apply at once.
    quiet.setParameters(-20, 1, 1, 50);
    EXPECT_NEAR(quiet.Process(0.05f, false, 10), 0.05f, 1e-6f);
}

}  // namespace
