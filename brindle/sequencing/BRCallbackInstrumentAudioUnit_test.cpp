/*
 * Tests the callback unit inside a node that is rendered offline: which events reach the block and
 * in what order, and whether blocks can be swapped while another thread renders. Events are
 * scheduled through the unit's own MIDI block and arrive during the next render, whereas startNote
 * and stopNote reach the block before they return.
 */
#include "brindle/sequencing/BRCallbackInstrumentAudioUnit.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

#include "brindle/internals/BRComponent.hpp"
#include "brindle/internals/BRNode.hpp"
#include "brindle/testing/BRMIDIRecordingUnit.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {

using Call = std::tuple<int, int, int>;

// A plain node around the unit, pulled by an offline engine.
struct CallbackRig : BRMIDIRecordingRig {
    std::shared_ptr<BRNode> node;
    CallbackRig() {
        const auto desc = BRComponentDescription::instrument("clbk");
        // Registration has to come before instantiate, which finds the class by this description.
        AUAudioUnit::registerSubclass<BRCallbackInstrumentAudioUnit>(desc, "Local BRCallbackInstrument",
                                                                     BRComponentVersion);
        std::shared_ptr<AVAudioUnit> unit;
        AVAudioUnit::instantiate(desc, 0, [&](std::shared_ptr<AVAudioUnit> u, std::optional<NSError>) { unit = u; });
        // Uses the unit that the completion handler stored, so this relies on the handler having
        // run before instantiate returned.
        node = std::make_shared<BRNode>(unit, false);
        pull({unit});
    }
    BRCallbackInstrumentAudioUnit& unit() const {
        return static_cast<BRCallbackInstrumentAudioUnit&>(*node->avAudioUnit()->auAudioUnit());
    }
    // The offset is in frames from the start of the next render, so several events can be placed
    // within one call.
    void send(std::vector<std::uint8_t> bytes, std::uint32_t offset = 0) const {
        unit().scheduleMIDIEventBlock()(AUEventSampleTimeImmediate + offset, 0, static_cast<NSInteger>(bytes.size()),
                                        bytes.data());
    }
};

TEST(BRCallbackInstrumentAudioUnit, HandsThreeByteRenderEventsAndDirectNotesToTheBlock) {
    CallbackRig r;
    EXPECT_EQ(r.unit().componentName(), "Local BRCallbackInstrument");
    EXPECT_TRUE(r.unit().isSetUp());
    EXPECT_FALSE(r.unit().callback());
    r.unit().startNote(60, 100);  // no block: nothing happens
    r.send({0x90, 60, 100});
    // Also drains the note sent above, which would otherwise reach the block set below and spoil
    // the expected list.
    r.render(512);

    std::vector<Call> calls;
    r.unit().setCallback([&](std::uint8_t s, std::uint8_t d1, std::uint8_t d2) { calls.emplace_back(s, d1, d2); });
    EXPECT_TRUE(r.unit().callback());
    // Sent at frames 30, 10 and 20; the block sees them by frame, so the note-off at 20 comes
    // before the controller at 30.
    r.send({0xB1, 7, 100}, 30);
    r.send({0xC1, 5}, 10);  // two bytes: not handed on
    r.send({0x80, 61, 0}, 20);
    r.render(512);
    EXPECT_EQ(calls, (std::vector<Call>{{0x80, 61, 0}, {0xB1, 7, 100}}));

    calls.clear();
    r.unit().stop();
    r.unit().stopNote(60);
    r.unit().startNote(62, 90);
    // No render took place after the list was cleared, so both calls came directly, and they came
    // although the unit was stopped.
    EXPECT_EQ(calls, (std::vector<Call>{{0x80, 60, 0}, {0x90, 62, 90}}));
    EXPECT_FALSE(r.unit().isPlaying());
}

TEST(BRCallbackInstrumentAudioUnit, TheBlockIsReplacedSafelyWhileTheRenderThreadCallsIt) {
    CallbackRig r;
    // Each block owns state of its own, marked dead when the block is freed: a call must never
    // find it so.
    struct Owned {
        int alive = 1;
        ~Owned() { alive = 0; }
    };
    auto calls = std::make_shared<std::atomic<int>>(0);
    auto dead = std::make_shared<std::atomic<int>>(0);
    std::atomic<bool> done{false};
    std::atomic<int> renders{0};
    std::thread renderer([&] {
        while (!done.load()) {
            r.send({0x90, 60, 100});
            r.render(256);
            ++renders;
        }
    });
    auto replace = [&] {
        auto own = std::make_shared<Owned>();
        // The lambda holds the only lasting reference to its Owned, so freeing the block runs the
        // destructor that marks it dead.
        r.unit().setCallback([calls, dead, own](std::uint8_t, std::uint8_t, std::uint8_t) {
            (own->alive ? *calls : *dead) += 1;
        });
    };
    replace();
    while (renders.load() < 2) std::this_thread::yield();
    // Replacements go on until the render thread has called through many of them.
    const int first = calls->load();
    int swaps = 0;
    // Both conditions have to be met: at least 2000 swaps, and at least 200 calls since the loop
    // began. A slow render thread just makes the loop run longer.
    while (swaps < 2000 || calls->load() < first + 200) {
        replace();
        ++swaps;
    }
    done = true;
    renderer.join();
    EXPECT_GE(calls->load(), first + 200);
    EXPECT_EQ(dead->load(), 0);

    const std::uint8_t note[3] = {0x90, 60, 100};
    // Counting starts after the renderer has joined and the bytes are in place. The event is
    // scheduled directly because send takes a vector, whose own allocation would be counted.
    AllocationCounter counter;
    r.unit().scheduleMIDIEventBlock()(AUEventSampleTimeImmediate, 0, 3, note);
    r.render(256);
    EXPECT_EQ(counter.count(), 0u);
}

}  // namespace
