/*
 * Runs the tester unit in an offline rig and directly, checking the order and cap of collected
 * values, the digest, and how starting, stopping and deallocating affect the store.
 */
#include "brindle/kernels/BRTesterAudioUnit.hpp"

#include <gtest/gtest.h>

#include "brindle/internals/BRComponent.hpp"
#include "brindle/testing/BROfflineRig.hpp"
#include "platform/soundpipe/sp_md5.hpp"

namespace {

TEST(BRTesterAudioUnitTest, CollectsFrameInterleavedValuesAndDigestsTheStore) {
    const auto desc = BRComponentDescription::effect("tstr");
    AUAudioUnit::registerSubclass<BRTesterAudioUnit>(desc, "Local BRTester", BRComponentVersion);
    auto node = BROfflineRig::instantiate(desc);
    auto& unit = static_cast<BRTesterAudioUnit&>(*node->auAudioUnit());
    unit.setSamples(1000);
    BROfflineRig rig({0.25f, -0.5f}, 512);
    rig.chain({node});
    EXPECT_EQ(rig.render(512, 0, 7), 0.0f);  // the tester's own output is silent
    EXPECT_EQ(unit.samples(), 1000);         // 512 frames × 2 channels, capped at 1000
    std::vector<float> expected(1000);
    // Even indices hold the first channel and odd ones the second, as two-channel frames are
    // stored value by value.
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = i % 2 ? -0.5f : 0.25f;
    EXPECT_EQ(unit.md5(), sp_md5(expected.data(), expected.size() * 4));
    EXPECT_EQ(unit.md5().size(), 32u);

    unit.setSamples(2000);  // a new store; the count stays
    EXPECT_EQ(unit.samples(), 1000);
    unit.stop();
    rig.render(512);
    // A stopped unit collects nothing, although the new store has room for 1000 more.
    EXPECT_EQ(unit.samples(), 1000);
    unit.start();
    rig.render(512);
    // The 1024 values of this cycle would reach 2024, but the store ends at 2000.
    EXPECT_EQ(unit.samples(), 2000);
}

TEST(BRTesterAudioUnitTest, DigestIsEmptyWithoutAStoreAndMismatchedBussesAreRefused) {
    const auto desc = BRComponentDescription::effect("tstr");
    AUAudioUnit::registerSubclass<BRTesterAudioUnit>(desc, "Local BRTester", BRComponentVersion);
    auto node = BROfflineRig::instantiate(desc);
    auto& unit = static_cast<BRTesterAudioUnit&>(*node->auAudioUnit());
    EXPECT_EQ(unit.md5(), "");  // before any setSamples
    // Even a store that has collected nothing is digested: four zero floats.
    unit.setSamples(4);
    EXPECT_EQ(unit.md5().size(), 32u);
    unit.allocateRenderResources();
    unit.deallocateRenderResources();
    EXPECT_EQ(unit.md5(), "");  // the store went with the render resources

    (*unit.inputBusses())[0]->setFormat(AVAudioFormat::standard(44100, 1));
    std::optional<NSError> error;
    // The one-channel input no longer matches the output, and the exception thrown by the unit
    // arrives here as false plus an error.
    EXPECT_FALSE(unit.allocateRenderResourcesAndReturnError(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), -10875);
    EXPECT_FALSE(unit.renderResourcesAllocated());
}

}  // namespace
