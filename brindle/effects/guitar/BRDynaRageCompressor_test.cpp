// The DynaRage node on its unit: registration, initial values reaching the kernel (attack and
// release keep 0.1), the two paths of a change, `rageIsOn` always sent, and its sound offline.
#include "brindle/effects/guitar/BRDynaRageCompressor.hpp"

#include <gtest/gtest.h>

#include "brindle/effects/testing/BREffectTesting.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {

using BRDynaRageCompressorTest = BREffectTest;

TEST_F(BRDynaRageCompressorTest, DefaultsReachTheKernelAndChangesTakeTheirPath) {
    auto node = BRDynaRageCompressor::create(sine(440, 0.5f));
    ASSERT_TRUE(node->internalAU());
    EXPECT_EQ(node->avAudioUnit()->auAudioUnit()->componentName(), "Local BRDynaRageCompressor");
    EXPECT_EQ(BRDynaRageCompressor::ComponentDescription().componentSubType, fourCC("dldr"));
    auto& kernel = node->internalAU()->kernel();
    for (auto [address, value] : {std::pair{0, 1.0f}, {1, 0.0f}, {2, 0.1f}, {3, 0.1f}, {4, 0.1f}})
        EXPECT_FLOAT_EQ(kernel.getParameter(address), value) << address;
    EXPECT_TRUE(node->rageIsOn());
    EXPECT_TRUE(node->isStarted());
    EXPECT_EQ(node->rampDuration(), BRSettings::rampDuration());
    ASSERT_TRUE(node->attackDurationParameter());

    // Before set-up: through the unit's setter, at once and clamped; the node keeps the value.
    node->setAttackDuration(0.05);
    EXPECT_FLOAT_EQ(kernel.getParameter(2), 0.1f);
    EXPECT_EQ(node->attackDuration(), 0.05);
    node->setRatio(4);
    EXPECT_FLOAT_EQ(kernel.getParameter(0), 4);

    // rageIsOn goes to the unit on every assignment, also when unchanged.
    kernel.setRageIsOn(false);
    node->setRageIsOn(true);
    EXPECT_TRUE(kernel.data.rageIsOn.load());

    // After set-up: through the parameter object as a ramp.
    play(node);
    EXPECT_TRUE(node->internalAU()->isSetUp());
    node->setThreshold(-30);
    render(kCycle);
    EXPECT_FLOAT_EQ(kernel.getParameter(1), -30);
    EXPECT_FLOAT_EQ(kernel.data.threshold, -30);
    node->setRampDuration(0.01);
    EXPECT_EQ(node->internalAU()->rampDuration(), 0.01);
}

TEST_F(BRDynaRageCompressorTest, PassesItsInputWithRageOffAndRatioOne) {
    // Rage off and ratio 1: the input passes unchanged.
    auto neutral = BRDynaRageCompressor::create(sine(440, 0.5f), 1, 0, 0.1, 0.1, 0.1, false);
    play(neutral);
    auto out = render(8 * kCycle);
    auto reference = std::vector<float>(out[0].size());
    for (std::size_t i = 0; i < reference.size(); ++i)
        reference[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * double(i) / 44100.0));
    for (std::size_t i = 0; i < reference.size(); i += 37) ASSERT_NEAR(out[0][i], reference[i], 1e-5f) << i;
    EXPECT_EQ(out[0], out[1]);
}

TEST_F(BRDynaRageCompressorTest, CompressesLoudSignalsRendersWithoutAllocatingAndPassesWhenStopped) {
    // 4:1 above −20 dB: a 0.5 sine (peaks at −6 dB) comes out clearly quieter, without rage.
    auto compressor = BRDynaRageCompressor::create(sine(440, 0.5f), 4, -20, 1, 50, 0.1, false);
    play(compressor);
    auto out = render(40 * kCycle);
    const double level = rms(out[0], 20 * kCycle);
    EXPECT_LT(level, 0.5 / std::sqrt(2.0) * 0.5);
    EXPECT_GT(level, 0.01);
    EXPECT_TRUE(allFinite(out));
    auto buffer = AVAudioPCMBuffer::create(engine()->manualRenderingFormat(), kCycle);
    {
        AllocationCounter counter;
        for (int i = 0; i < 8; ++i) engine()->renderOffline(kCycle, *buffer);
        EXPECT_EQ(counter.count(), 0u);
    }
    compressor->stop();
    EXPECT_FALSE(compressor->isStarted());
    engine()->renderOffline(kCycle, *buffer);
    EXPECT_NEAR(peak(std::vector<float>(buffer->floatChannelData()[0], buffer->floatChannelData()[0] + kCycle)),
                0.5f, 1e-3f);
}

TEST_F(BRDynaRageCompressorTest, RageSaturatesBeforeTheCompressor) {
    // Ratio 1 leaves the compressor open, so what changes is the rage stage: a drive of 20 lifts a
    // quiet sine close to full scale (smoothed by its low-pass).
    auto node = BRDynaRageCompressor::create(sine(220, 0.1f), 1, 0, 0.1, 0.1, 20, true);
    play(node);
    auto out = render(8 * kCycle);
    EXPECT_GT(peak(out[0], 2 * kCycle), 0.8f);
    EXPECT_LE(peak(out[0], 2 * kCycle), 1.05f);
    node->setRageIsOn(false);
    out = render(8 * kCycle);
    EXPECT_NEAR(peak(out[0], 2 * kCycle), 0.1f, 1e-3f);
}

}  // namespace
