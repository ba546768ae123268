/*
 * Checks both envelope classes by stepping them one value at a time and comparing levels and
 * segment numbers. Linear curves with short lengths make the expected values exact fractions in
 * several tests; the analogue curve is checked by its shape. Segment numbers are the row indices
 * of the tables built in init, so reordering those rows breaks these tests.
 */
#include "brindle/samplers/core/ADSREnvelope.hpp"
#include "brindle/samplers/core/AHDSHREnvelope.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace BrindleCore;

namespace {

// Also used just to move an envelope forward, with the returned values dropped.
template <class Env>
std::vector<float> steps(Env& env, int n) {
    std::vector<float> v;
    for (int i = 0; i < n; ++i) v.push_back(env.getValue());
    return v;
}

struct AHDSHR {
    AHDSHREnvelopeParameters p;
    AHDSHREnvelope env;
    explicit AHDSHR(CurvatureType c = CurvatureType::linear, float a = 0, float h = 0, float d = 0,
                    float s = 1, float rh = 0, float r = 0) {
        // One envelope step per 16 frames at 44100 Hz, which sets the length of the restart fade.
        p.sampleRate = 44100.0f / 16;
        p.attackSteps = a;
        p.holdSteps = h;
        p.decaySteps = d;
        p.sustainFraction = s;
        p.releaseHoldSteps = rh;
        p.releaseSteps = r;
        // The envelope points at the p beside it, so a copied fixture would still read the first
        // one's settings. The pointer is set before init, which would otherwise build from
        // defaults.
        env.pParameters = &p;
        env.init(c);
    }
};

}  // namespace

TEST(AHDSHREnvelope, WalksEverySegmentWithStraightCurves) {
    AHDSHR e(CurvatureType::linear, 4, 2, 4, 0.5f, 2, 4);
    EXPECT_TRUE(e.env.isIdle());
    e.env.start();
    // Each step yields the level it arrives at, so a 4-step attack begins at 0.25 and not 0. Hold
    // gives two ones, and decay falls by 0.5 / 4 = 0.125 a step.
    std::vector<float> want{0.25f, 0.5f, 0.75f, 1, 1, 1, 0.875f, 0.75f, 0.625f, 0.5f, 0.5f, 0.5f};
    EXPECT_EQ(steps(e.env, 12), want);
    e.env.release();
    EXPECT_EQ(steps(e.env, 6), (std::vector<float>{0.5f, 0.5f, 0.375f, 0.25f, 0.125f, 0}));
    EXPECT_TRUE(e.env.isIdle());
    EXPECT_EQ(e.env.getValue(), 0.0f);
}

TEST(AHDSHREnvelope, ZeroLengthSegmentsAreSkipped) {
    AHDSHR e(CurvatureType::analogLike, 0, 0, 0, 0.5f);
    e.env.start();
    // Attack, hold and decay are all empty, so the first value is already the sustain level.
    EXPECT_FLOAT_EQ(e.env.getValue(), 0.5f);
    EXPECT_FLOAT_EQ(e.env.getValue(), 0.5f);
    e.env.release();  // release hold and release both 0
    EXPECT_TRUE(e.env.isIdle());
}

TEST(AHDSHREnvelope, CurvedAttackEndsExactlyOnItsLastStep) {
    AHDSHR e(CurvatureType::analogLike, 100, 10);
    e.env.start();
    auto v = steps(e.env, 100);
    for (int i = 1; i < 99; ++i) EXPECT_GT(v[i], v[i - 1]);
    EXPECT_LT(v[98], 1.0f);
    EXPECT_EQ(v[99], 1.0f);
    // The segment moves on together with the attack's last value, not at the following call.
    EXPECT_EQ(e.env.currentSegment(), 3);  // hold
    // The analogue curve rises fast at first: more than a straight line by a quarter of the way.
    EXPECT_GT(v[24], 0.4f);
}

TEST(AHDSHREnvelope, ReleaseAndRestartStartFromThePresentLevel) {
    AHDSHR e(CurvatureType::linear, 10, 0, 0, 1, 0, 10);
    e.env.start();
    steps(e.env, 3);  // 0.3 into the attack
    e.env.release();
    auto v = steps(e.env, 10);
    // From 0.3 over 10 steps each one takes off 0.03.
    EXPECT_NEAR(v[0], 0.27f, 1e-6);
    EXPECT_NEAR(v[9], 0.0f, 1e-6);
    EXPECT_TRUE(e.env.isIdle());

    // Restart fade: F = floor(0.01 * 44100 / 16) = 27 straight steps to 0, then the attack.
    e.env.start();
    steps(e.env, 12);  // into sustain
    e.env.restart();
    EXPECT_TRUE(e.env.isFading());
    auto fade = steps(e.env, 27);
    EXPECT_NEAR(fade[0], 26.0f / 27, 1e-6);
    EXPECT_EQ(fade[26], 0.0f);
    EXPECT_EQ(e.env.currentSegment(), 2);
}

TEST(AHDSHREnvelope, NewTimesApplyFromTheNextSegment) {
    AHDSHR e(CurvatureType::linear, 0, 0, 4, 0.0f);
    e.env.start();
    e.env.getValue();  // first decay step: 0.75
    e.p.decaySteps = 8;
    e.env.updateParams();
    // The running decay keeps its old length of 4; the 8 steps show at the next start, where the
    // first value is 1 - 1/8 = 0.875.
    EXPECT_EQ(steps(e.env, 3), (std::vector<float>{0.5f, 0.25f, 0}));
    e.env.start();
    EXPECT_FLOAT_EQ(e.env.getValue(), 0.875f);

    // Negative lengths from a bad setting are empty, not endless.
    e.p.holdSteps = -100;
    e.env.updateParams();
    e.env.start();
    steps(e.env, 8);
    // Eight steps use up the decay exactly, so sustain is reached only if the hold took none.
    EXPECT_EQ(e.env.currentSegment(), 5);
}

TEST(ADSREnvelope, WalksAndReleasesFromAnyLevel) {
    ADSREnvelopeParameters p;
    p.sampleRate = 44100.0f / 16;
    p.attackSteps = 2;
    p.decaySteps = 2;
    p.sustainFraction = 0.5f;
    p.releaseSteps = 2;
    ADSREnvelope env;
    env.pParameters = &p;
    env.init(CurvatureType::linear);
    env.start();
    EXPECT_EQ(steps(env, 6), (std::vector<float>{0.5f, 1, 0.75f, 0.5f, 0.5f, 0.5f}));
    env.release();
    EXPECT_EQ(steps(env, 2), (std::vector<float>{0.25f, 0}));
    EXPECT_TRUE(env.isIdle());

    p.updateSampleRate(p.sampleRate * 2);  // seconds stay the same
    EXPECT_FLOAT_EQ(p.attackSteps, 4);
}
