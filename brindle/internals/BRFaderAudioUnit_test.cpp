/*
 * Exercises the fader's audio unit directly, without a BRFader around it. Each test registers and
 * instantiates the unit, and the rendering ones chain it into an offline rig fed with a constant
 * level per channel. With constant input, an output sample shows the gain in force at that frame.
 */
#include "brindle/internals/BRFaderAudioUnit.hpp"

#include <gtest/gtest.h>

#include "brindle/internals/BRComponent.hpp"
#include "brindle/testing/BROfflineRig.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {

const AudioComponentDescription faderDescription = BRComponentDescription::effect("fder");

// Registration comes first so that instantiating by description can find the local subclass.
std::shared_ptr<AVAudioUnit> makeFader() {
    AUAudioUnit::registerSubclass<BRFaderAudioUnit>(faderDescription, "Local BRFader", BRComponentVersion);
    return BROfflineRig::instantiate(faderDescription);
}

// The static cast holds only for nodes from makeFader, whose description is registered to this
// class.
BRFaderAudioUnit& unitOf(const std::shared_ptr<AVAudioUnit>& node) {
    return static_cast<BRFaderAudioUnit&>(*node->auAudioUnit());
}

TEST(BRFaderAudioUnitTest, ParametersAndInitialValues) {
    auto node = makeFader();
    ASSERT_TRUE(node);
    auto& unit = unitOf(node);
    EXPECT_TRUE(unit.canProcessInPlace());
    auto tree = unit.parameterTree();
    const char* ids[] = {"leftGain", "rightGain", "taper", "skew", "offset", "flipStereo", "mixToMono"};
    const float initial[] = {1, 1, 1, 0, 0, 0, 0};
    for (AUParameterAddress a = 0; a < 7; ++a) {
        auto p = tree->parameterWithAddress(a);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->identifier(), ids[a]);
        EXPECT_EQ(p->flags(), 0xC2000000u);
        EXPECT_EQ(p->value(), initial[a]) << ids[a];
    }
    EXPECT_EQ(tree->parameterWithAddress(0)->maxValue(), 4.0f);
    EXPECT_EQ(tree->parameterWithAddress(0)->unit(), AudioUnitParameterUnit::LinearGain);
    EXPECT_EQ(tree->parameterWithAddress(5)->unit(), AudioUnitParameterUnit::Boolean);
}

TEST(BRFaderAudioUnitTest, GainFlipMonoAndBypassOnDC) {
    auto node = makeFader();
    auto& unit = unitOf(node);
    BROfflineRig rig({1.0f, 0.5f}, 512);
    rig.chain({node});

    struct Step {
        const char* name;
        AUParameterAddress address;
        float value;
        float left, right;
    };
    // The steps build on each other: the left gain of 0.5 still applies when flip is turned on,
    // and flip is still on when mono is. Hence the flipped left is 0.5 × 0.5 = 0.25 and the right
    // is 1 × 1.
    const Step steps[] = {
        {"unity", 0, 1, 1.0f, 0.5f},
        {"left 0.5", 0, 0.5f, 0.5f, 0.5f},
        {"flip", 5, 1, 0.25f, 1.0f},  // right in × left gain, left in × right gain
        {"mono", 6, 1, 0.5f, 0.5f},  // (1 × 0.5 + 0.5 × 1) / 2, above flip
    };
    for (const auto& s : steps) {
        unit.setParameterImmediatelyWithAddress(s.address, s.value);
        rig.render(512);
        EXPECT_FLOAT_EQ(rig.at(0, 511), s.left) << s.name;
        EXPECT_FLOAT_EQ(rig.at(1, 511), s.right) << s.name;
    }
    // Left 0.5, flip and mono are all still set, yet the input comes through from frame 0, so
    // bypass takes effect without a ramp.
    unit.setShouldBypassEffect(true);
    rig.render(512);
    EXPECT_EQ(rig.at(0, 0), 1.0f);
    EXPECT_EQ(rig.at(1, 0), 0.5f);
    EXPECT_TRUE(unit.shouldBypassEffect());
}

TEST(BRFaderAudioUnitTest, TreeChangesRampWithoutAJumpAndScheduledRampsLand) {
    auto node = makeFader();
    auto& unit = unitOf(node);
    BROfflineRig rig({1.0f, 1.0f}, 512);
    rig.chain({node});
    rig.render(512);
    unit.parameterTree()->parameterWithAddress(0)->setValue(0.0f);  // dezipped over 1024 samples
    rig.render(512);
    EXPECT_FLOAT_EQ(rig.at(0, 0), 1.0f);
    // A quarter of the ramp has passed: 1 - 256 / 1024 = 0.75. The right channel has its own gain
    // and stays at 1.
    EXPECT_NEAR(rig.at(0, 256), 0.75f, 1e-3);
    EXPECT_EQ(rig.at(1, 256), 1.0f);
    // This cycle covers ramp samples 512 to 1023, so the next one starts with the ramp finished
    // and reads exactly 0.
    rig.render(512);
    EXPECT_EQ(rig.render(512, 0, 0), 0.0f);

    // A scheduled ramp starting 100 frames into the cycle, with an offset larger than its length.
    unit.setParameterImmediatelyWithAddress(4, 5000);
    // Ramps address 1, the right gain, to 0.25 over 64 frames. The offset of 5000 exceeds those 64
    // frames, which leaves no gradual part.
    unit.scheduleParameterBlock()(AUEventSampleTimeImmediate + 100, 64, 1, 0.25f);
    rig.render(512);
    EXPECT_EQ(rig.at(1, 99), 1.0f);
    EXPECT_EQ(rig.at(1, 100), 0.25f);  // lands on its target at once
}

TEST(BRFaderAudioUnitTest, MonoStreamUsesTheLeftGainAndRenderDoesNotAllocate) {
    auto node = makeFader();
    auto& unit = unitOf(node);
    BROfflineRig rig({0.8f}, 256);
    rig.chain({node});
    unit.setParameterImmediatelyWithAddress(0, 0.5f);
    unit.setParameterImmediatelyWithAddress(1, 3.0f);
    rig.render(256);
    // 0.8 × 0.5 = 0.4; had the right gain of 3 been used, this would be 2.4.
    EXPECT_FLOAT_EQ(rig.at(0, 10), 0.4f);
    // Starts a ramp before counting begins. The eight cycles cover 2048 frames, so both the
    // ramping and the settled kernel are checked for allocations.
    unit.parameterTree()->parameterWithAddress(0)->setValue(1.0f);
    AllocationCounter counter;
    for (int i = 0; i < 8; ++i) rig.render(256);
    EXPECT_EQ(counter.count(), 0u);
}

}  // namespace
