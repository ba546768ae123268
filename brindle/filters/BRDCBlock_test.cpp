/*
 * Checks the DC block by rendering through the shared offline engine, first alone on a constant
 * and then behind a limiter and a booster. Each test builds its chain, calls play() and only then
 * measures rendered samples.
 */
#include "brindle/filters/BRDCBlock.hpp"

#include <gtest/gtest.h>

#include "brindle/effects/dynamics/BRPeakLimiter.hpp"
#include "brindle/effects/mixing/BRBooster.hpp"
#include "brindle/effects/testing/BREffectTesting.hpp"
#include "platform/foundation/OSLog.hpp"

using BRDCBlockTest = BREffectTest;

TEST_F(BRDCBlockTest, RemovesAConstantAndPassesItWhenStopped) {
    OSLogCapture capture;
    auto block = BRDCBlock::create();
    // create() logs when it gets no unit, so an empty log means that one was made.
    EXPECT_TRUE(capture.messages().empty());
    source(0.5f) >> block;
    EXPECT_EQ(engine()->inputConnectionPoint(block->avAudioUnit(), 0)->bus(), 0u);
    EXPECT_TRUE(block->unit()->parameterTree()->allParameters().empty());
    play(block);
    // render() works in whole cycles of 512 frames, so asking for 44100 yields 87 cycles, or 44544
    // frames.
    auto out = render(44100);
    // The first sample still carries most of the 0.5 step; the offset fades over the following
    // frames and is below 0.01 by the last one.
    EXPECT_GT(out[0][0], 0.4f);
    EXPECT_LT(std::fabs(out[0].back()), 0.01f);
    block->stop();
    // Once stopped, the node passes its input through, so the constant comes back exactly.
    EXPECT_EQ(render(kCycle)[1][10], 0.5f);
}

// The end of the instrument's chain: limiter (0.012, 0.024, 0 dB, then 0.001 and -20 dB),
// booster at 1, DC block.
TEST_F(BRDCBlockTest, TheInstrumentsChainEndLimitsBoostsAndRemovesTheOffset) {
    auto limiter = BRPeakLimiter::create(nullptr, 0.012, 0.024, 0);
    auto booster = BRBooster::create(nullptr, 1);
    auto block = BRDCBlock::create();
    sine(220, 0.9f, 0.2f) >> limiter >> booster >> block;
    limiter->setAttackDuration(0.001);
    limiter->setPreGain(-20);
    booster->setGain(1);
    play(block);
    auto out = render(2 * 44100);
    // 0.1 × (0.9 sin + 0.2): the offset goes, the sine stays at 0.09, well under the ceiling.
    const std::size_t settled = 44100;
    EXPECT_NEAR(peak(out[0], settled), 0.09f, 0.004f);
    EXPECT_NEAR(rms(out[1], settled), 0.09 / std::sqrt(2.0), 0.003);
    double mean = 0;
    // The first second is left out while the chain settles. The 44476 frames after it hold about
    // 222 cycles of 220 Hz, so the sine nearly cancels and the mean shows the remaining offset.
    for (std::size_t i = settled; i < out[0].size(); ++i) mean += out[0][i];
    EXPECT_NEAR(mean / double(out[0].size() - settled), 0.0, 0.002);
}
