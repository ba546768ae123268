/*
 * Hosts an engine inside the unit, wires its input through the main mixer at half volume and
 * checks the sample that comes out, that a repeated render allocates nothing, and that the engine
 * starts with allocation and stops with deallocation.
 */
#include "brindle/internals/AudioEngineUnit.hpp"

#include <gtest/gtest.h>

#include "brindle/testing/BRUnitTestHost.hpp"
#include "platform/avfoundation/AVAudioInputNode.hpp"
#include "platform/avfoundation/AVAudioMixerNode.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {

// A constant signal makes the expected output the same for each channel and frame: 0.25 in, times
// the mixer's 0.5, gives 0.125.
float quarter(std::uint32_t, std::uint32_t) { return 0.25f; }

TEST(AudioEngineUnitTest, RendersTheHostedEngineFromTheUnitsInput) {
    auto unit = std::make_shared<AudioEngineUnit>(AudioComponentDescription{});
    auto engine = unit->audioEngine();
    EXPECT_TRUE(engine->isInManualRenderingMode());
    EXPECT_EQ(engine->manualRenderingMode(), AVAudioEngineManualRenderingMode::realtime);
    // input → main mixer at half volume → output
    engine->connect(engine->inputNode(), engine->mainMixerNode(), AVAudioFormat::standard(44100, 2));
    engine->mainMixerNode()->setOutputVolume(0.5f);
    unit->allocateRenderResources();
    EXPECT_TRUE(engine->isRunning());

    BRUnitTestHost host(2, 512, quarter);
    auto out = AudioBufferListCreate(2);
    AudioTimeStamp ts{};
    ASSERT_EQ(unit->renderBlock()(nullptr, &ts, 512, 0, out.get(), host.pull), noErr);
    EXPECT_FLOAT_EQ(AudioBufferListChannel(out.get(), 1)[300], 0.125f);
    // The counter starts after a first render, so just the second cycle is measured.
    AllocationCounter counter;
    unit->renderBlock()(nullptr, &ts, 512, 0, out.get(), host.pull);
    EXPECT_EQ(counter.count(), 0u);

    unit->deallocateRenderResources();
    EXPECT_FALSE(engine->isRunning());
    EXPECT_FALSE(engine->isInManualRenderingMode());
}

}  // namespace
