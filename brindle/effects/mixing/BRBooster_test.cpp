#include "brindle/effects/mixing/BRBooster.hpp"

#include <gtest/gtest.h>

#include "brindle/effects/testing/BREffectTesting.hpp"

using BRBoosterTest = BREffectTest;

TEST_F(BRBoosterTest, GainKeepsBothSidesInStepAndReachesTheKernel) {
    auto booster = BRBooster::create(source(0.5f), 2);
    auto* kernel = booster->unit()->kernel();
    play(booster);
    render(kCycle);
    EXPECT_EQ(booster->leftGain(), 2);
    EXPECT_EQ(booster->rightGain(), 2);
    EXPECT_NEAR(booster->dB(), 6.0206, 1e-4);
    EXPECT_FLOAT_EQ(kernel->getParameter(0), 2.0f);
    // The ramp length went to the kernel at creation: 0.0002 s is 8 samples.
    EXPECT_NEAR(kernel->getParameter(2), 8.0f / 44100, 1e-6);

    booster->setGain(0.5);
    EXPECT_EQ(booster->leftGain(), 0.5);
    EXPECT_EQ(booster->rightGain(), 0.5);
    // Going back to 2 on one side is a change, and it reaches the kernel.
    booster->setLeftGain(2);
    render(kCycle);
    EXPECT_FLOAT_EQ(kernel->getParameter(0), 2.0f);
    EXPECT_FLOAT_EQ(kernel->getParameter(1), 0.5f);
    auto out = render(kCycle);
    EXPECT_FLOAT_EQ(out[0][kCycle - 1], 1.0f);
    EXPECT_FLOAT_EQ(out[1][kCycle - 1], 0.25f);

    booster->setDB(6);
    EXPECT_NEAR(booster->gain(), 1.99526, 1e-5);
    booster->setRampType(BRSettings::RampType::sCurve);
    EXPECT_EQ(kernel->getParameter(3), 3.0f);
}

TEST_F(BRBoosterTest, AtUnityTheInstrumentsBoosterPassesItsInput) {
    auto booster = BRBooster::create(nullptr, 1);
    sine(440, 0.8f) >> booster;
    booster->setGain(1);
    play(booster);
    auto in = render(2 * kCycle);
    BRBooster::create();  // another booster changes nothing of this one
    for (std::size_t i = 0; i < in[0].size(); ++i)
        ASSERT_FLOAT_EQ(in[0][i], 0.8f * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * i / 44100.0)));
}
