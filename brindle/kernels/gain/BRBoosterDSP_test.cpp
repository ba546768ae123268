/*
 * Checks the booster's ramp curves, step size, channel mapping and stopped behaviour, then the
 * stereo field limiter's mixing. Inputs are mostly constant ones, so an output sample shows the
 * applied gain directly.
 */
#include "brindle/kernels/gain/BRBoosterDSP.hpp"

#include <gtest/gtest.h>

#include "brindle/kernels/gain/BRStereoFieldLimiterDSP.hpp"
#include "brindle/kernels/testing/BRKernelHarness.hpp"

namespace {

TEST(BRBoosterDSPTest, RampCurvesFollowTheRampType) {
    struct Case {
        int type;
        float from, to;
        double atHalf;   // value halfway through the ramp
        double atStart;  // value at the ramp's first step
    };
    const Case cases[] = {
        {0, 0, 1, 0.5, 0.0},
        {3, 0, 1, 0.5, 0.0},
        {1, 0, 1, 0.1, 0.01},            // power rising starts at 0.01 of the change
        {2, 0, 1, std::sin(M_PI / 4), 0.0},
        {1, 1, 0, 1 - std::sin(M_PI / 4), 1.0},  // sine falling
        {2, 1, 0, 1 - 0.1, 1 - 0.01},            // power falling
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        BRKernelHarness h(createBoosterDSP(2, 44100));
        h.kernel->setParameter(0, c.from, true);
        // 992 samples are 124 steps of 8 frames, so sample 496 is both a step boundary and the
        // exact midpoint.
        h.kernel->setParameter(2, 992.0f / 44100.0f, false);
        h.kernel->setParameter(3, static_cast<float>(c.type), false);
        EXPECT_EQ(h.kernel->getParameter(3), static_cast<float>(c.type));
        // The duration and curve are set before this target, so the new ramp uses both.
        h.kernel->setParameter(0, c.to, false);
        h.fillConstant(1.0f);
        const auto out = h.run(1200, 256, [](std::uint32_t, std::uint64_t) { return 1.0f; });
        EXPECT_NEAR(out[0][0], c.atStart, 1e-5);
        EXPECT_NEAR(out[0][496], c.atHalf, 1e-3);  // a step of the 992-sample ramp
        // Sample 1100 lies past the 992-sample ramp, so the target must have been reached.
        EXPECT_NEAR(out[0][1100], c.to, 1e-6);
        EXPECT_EQ(out[1][496], 1.0f) << "the right gain did not move";
    }
}

TEST(BRBoosterDSPTest, GainsStepEveryEightFramesOfTheBuffer) {
    BRKernelHarness h(createBoosterDSP(2, 44100));
    // Without the immediate flag the right gain ramps from its default of 1 down to 0.
    h.kernel->setParameter(1, 0.0f, false);
    h.fillConstant(1.0f);
    h.render(64);
    for (std::uint32_t i = 1; i < 64; ++i) {
        // The gain may change only at multiples of 8 and must fall at each one.
        if (i % 8 != 0) EXPECT_EQ(h.output(1)[i], h.output(1)[i - 1]) << i;
        else EXPECT_LT(h.output(1)[i], h.output(1)[i - 1]) << i;
    }
}

TEST(BRBoosterDSPTest, RightGainCoversEveryChannelButTheFirst) {
    // A third channel shows that the right gain is not limited to channel 1.
    BRKernelHarness h(createBoosterDSP(3, 44100), 3);
    h.kernel->setParameter(0, 0.5f, true);
    h.kernel->setParameter(1, 0.0f, true);
    h.fillConstant(1.0f);
    h.render(32);
    EXPECT_EQ(h.output(0)[31], 0.5f);
    EXPECT_EQ(h.output(1)[31], 0.0f);
    EXPECT_EQ(h.output(2)[31], 0.0f);
}

TEST(BRBoosterDSPTest, AStoppedBoosterHoldsItsRamps) {
    BRKernelHarness h(createBoosterDSP(2, 44100));
    h.kernel->setParameter(0, 0.0f, false);
    h.kernel->stop();
    h.fillConstant(1.0f);
    // The ramp is pending, but a stopped kernel passes the input unchanged and must not use up
    // ramp time.
    h.render(4096);
    EXPECT_EQ(h.output(0)[4095], 1.0f);
    h.kernel->start();
    h.render(16);
    EXPECT_GT(h.output(0)[0], 0.99f) << "the ramp starts only now";
}

TEST(BRStereoFieldLimiterDSPTest, AmountNarrowsTheImage) {
    // With input 1 on the left and 0 on the right, amount 0.5 gives 1 × 0.75 = 0.75 left and 0.5 ×
    // 1 / 2 = 0.25 right.
    for (auto [amount, left, right] : {std::tuple{1.0f, 0.5f, 0.5f}, {0.0f, 1.0f, 0.0f}, {0.5f, 0.75f, 0.25f}}) {
        SCOPED_TRACE(amount);
        BRDSPBase* k = createStereoFieldLimiterDSP(2, 44100);
        // This factory sets the channel count itself, so it is checked before the harness takes
        // the kernel.
        EXPECT_EQ(k->channelCount, 2);
        BRKernelHarness h(k);
        h.kernel->setParameter(0, amount, true);
        h.fill([](std::uint32_t c, std::uint32_t) { return c == 0 ? 1.0f : 0.0f; });
        h.render(16);
        EXPECT_FLOAT_EQ(h.output(0)[9], left);
        EXPECT_FLOAT_EQ(h.output(1)[9], right);
    }
}

}  // namespace
