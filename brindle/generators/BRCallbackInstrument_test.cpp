// The callback instrument through the engine: notes through the node, three-byte events during a
// render, nothing before a callback is written, and callbacks replaced while renders run.
#include "brindle/generators/BRCallbackInstrument.hpp"

#include <gtest/gtest.h>

#include <array>
#include <thread>

#include "brindle/effects/testing/BREffectTesting.hpp"
#include "platform/audiotoolbox/AudioBufferList.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {

using BRCallbackInstrumentTest = BREffectTest;
using Message = std::array<std::uint8_t, 3>;

TEST_F(BRCallbackInstrumentTest, NotesReachTheCallbackOnlyOnceItIsWritten) {
    auto node = BRCallbackInstrument::create();
    ASSERT_TRUE(node->internalAU());
    EXPECT_TRUE(node->midiInstrument());
    std::vector<Message> got;
    node->play(60, 100, 5, 0.0);  // no callback in the unit yet
    node->setCallback([&](std::uint8_t s, std::uint8_t d1, std::uint8_t d2) { got.push_back({s, d1, d2}); });
    node->play(60, 100, 5, 0.0);
    node->stop(60);
    {
        OSLogCapture capture;
        // The double in third place selects the inherited overload, which the header's
        // using-declaration keeps visible next to the override.
        node->play(61, 100, 440.0, 0);  // the frequency form only logs
        EXPECT_EQ(capture.messages().size(), 1u);
    }
    // 144 is 0x90, note on, and 128 is 0x80, note off, so the channel 5 given to play() does not
    // show in the status byte, and a stop carries velocity 0. Neither the note played before the
    // callback was written nor note 61 left an entry.
    EXPECT_EQ(got, (std::vector<Message>{{144, 60, 100}, {128, 60, 0}}));

    // Only the latest callback is called.
    std::vector<Message> second;
    node->setCallback([&](std::uint8_t s, std::uint8_t d1, std::uint8_t d2) { second.push_back({s, d1, d2}); });
    node->stop(62);
    EXPECT_EQ(got.size(), 2u);
    EXPECT_EQ(second, (std::vector<Message>{{128, 62, 0}}));
}

TEST_F(BRCallbackInstrumentTest, ThreeByteEventsOfARenderReachItDuringThatRender) {
    auto node = BRCallbackInstrument::create();
    std::vector<Message> got;
    node->setCallback([&](std::uint8_t s, std::uint8_t d1, std::uint8_t d2) { got.push_back({s, d1, d2}); });
    play(node);
    render(kCycle);
    const auto schedule = node->internalAU()->scheduleMIDIEventBlock();
    const std::uint8_t noteOn[3] = {0x91, 64, 90}, pressure[2] = {0xD0, 40};
    // The immediate time plus an offset places the two events 100 and 200 frames into the next
    // render.
    schedule(AUEventSampleTimeImmediate + 100, 0, 3, noteOn);
    schedule(AUEventSampleTimeImmediate + 200, 0, 2, pressure);
    const auto out = render(kCycle);
    // The status arrives whole, with channel nibble 1 still in 0x91, while the two-byte channel
    // pressure leaves no entry.
    EXPECT_EQ(got, (std::vector<Message>{{0x91, 64, 90}}));
    EXPECT_EQ(peak(out[0]), 0.0f);
}

TEST_F(BRCallbackInstrumentTest, ARenderAllocatesNothing) {
    auto node = BRCallbackInstrument::create();
    int calls = 0;
    node->setCallback([&](std::uint8_t, std::uint8_t, std::uint8_t) { ++calls; });
    play(node);
    render(kCycle);
    const auto block = node->internalAU()->internalRenderBlock();
    auto out = AudioBufferListCreate(2, kCycle * 4);
    AURenderEvent event{};
    // A list of one event: the next link is null, the sample time is 0 and the length is 3. The
    // time stamp below is zeroed too, so the event falls at the start of the render.
    event.MIDI = {nullptr, 0, AURenderEventMIDI, 0, 3, 0, {0x90, 60, 100}};
    AudioTimeStamp ts{};
    AudioUnitRenderActionFlags flags = 0;
    // The block, the buffers and the event exist before the counter starts, so only the block call
    // is measured.
    AllocationCounter counter;
    block(&flags, &ts, kCycle, 0, out.get(), &event, {});
    EXPECT_EQ(counter.count(), 0u);
    // A render that ignored the event would allocate nothing either, so the single call shows that
    // the event was handled.
    EXPECT_EQ(calls, 1);
}

TEST_F(BRCallbackInstrumentTest, ReplacingTheCallbackWhileRenderingNeverCallsAFreedOne) {
    auto node = BRCallbackInstrument::create();
    std::atomic<int> calls{0};
    node->setCallback([&](std::uint8_t, std::uint8_t, std::uint8_t) { ++calls; });
    play(node);
    const auto schedule = node->internalAU()->scheduleMIDIEventBlock();
    std::atomic<bool> done{false};
    std::thread renderer([&] {
        const std::uint8_t noteOn[3] = {0x90, 60, 100};
        for (int i = 0; i < 400; ++i) {
            schedule(AUEventSampleTimeImmediate, 0, 3, noteOn);
            render(kCycle);
        }
        // Set after the last of the 400 renders, so the main thread goes on replacing callbacks
        // for as long as renders run.
        done = true;
    });
    for (int i = 0; !done; ++i) {
        // Each copy owns a buffer, so a call into a freed copy shows under the sanitizer.
        auto owned = std::make_shared<std::vector<int>>(64, i);
        // The first element is i, which counts up from 0, so the comparison is true: a call adds 1
        // to calls and has to read the buffer to do so.
        node->setCallback([&calls, owned](std::uint8_t, std::uint8_t, std::uint8_t) { calls += (*owned)[0] >= 0; });
    }
    renderer.join();
    EXPECT_GT(calls.load(), 0);
}

}  // namespace
