/*
 * Sends real MIDI messages to an instrument's input and compares the calls its callback gets.
 * Calls collects the bytes under a mutex, since they may come from the receive thread, and the
 * tests empty it after each step. One test covers the translation of each message kind, the other
 * an instrument without a callback and its output node.
 */
#include "brindle/midi/nodes/BRMIDICallbackInstrument.hpp"

#include <gtest/gtest.h>

#include "brindle/internals/BRManager.hpp"
#include "brindle/midi/testing/MIDIDestinationSender.hpp"
#include "brindle/midi/testing/MIDILogLines.hpp"
#include "brindle/midi/testing/RecordingMIDIListener.hpp"

namespace {
using Bytes = std::vector<std::uint8_t>;
using BRMIDICallbackInstrumentTest = MIDIServerFixture;

struct Calls {
    std::mutex mutex;
    std::vector<Bytes> seen;
    // The lambda keeps a pointer to this object, so no message may arrive once it is gone.
    BRMIDICallbackInstrument::Callback callback() {
        return [this](std::uint8_t s, std::uint8_t d1, std::uint8_t d2) {
            std::lock_guard lock(mutex);
            seen.push_back({s, d1, d2});
        };
    }
    std::vector<Bytes> take() {
        std::lock_guard lock(mutex);
        // Leaves the list empty, so the next comparison sees only later calls.
        return std::exchange(seen, {});
    }
};
}  // namespace

TEST_F(BRMIDICallbackInstrumentTest, EveryMessageBecomesOneCallWithMIDIBytes) {
    Calls calls;
    auto instrument = BRPolyphonicNode::make<BRMIDICallbackInstrument>("Callback", calls.callback());
    MIDIDestinationSender sender;
    // Left the bytes sent, right the calls expected. A note-on with velocity 0 comes out as a
    // note-off, a release velocity of 0x10 is lost, and a program change gives no call.
    const std::vector<std::pair<Bytes, std::vector<Bytes>>> cases = {
        {{0x93, 0x40, 0x7F}, {{0x93, 0x40, 0x7F}}},
        {{0x93, 0x40, 0x00}, {{0x83, 0x40, 0x00}}},
        {{0x83, 0x40, 0x10}, {{0x83, 0x40, 0x00}}},
        {{0xB3, 0x01, 0x20}, {{0xB3, 0x01, 0x20}}},
        {{0xE3, 0x00, 0x40}, {{0xE3, 0x00, 0x40}}},  // the wheel as its two 7-bit halves, low first
        {{0xE3, 0x7F, 0x7F}, {{0xE3, 0x7F, 0x7F}}},
        {{0xD3, 0x30}, {{0xD3, 0x30, 0x00}}},
        {{0xA3, 0x40, 0x10}, {{0xA3, 0x40, 0x10}}},
        {{0xC3, 0x05}, {}},
    };
    for (const auto& [bytes, expected] : cases) {
        // Names the failing case by its status byte.
        SCOPED_TRACE(static_cast<int>(bytes[0]));
        sender.send(instrument->midiIn(), {bytes});
        // Compared straight after the send, so this counts on the callback having run by then.
        EXPECT_EQ(calls.take(), expected);
    }
    // Called directly with a channel past 15 or data past 7 bits, the bytes stay MIDI bytes.
    instrument->start(0xC8, 100, 17, 0);
    // Channel 17 & 0x0F is 1, note 0xC8 & 0x7F is 0x48, and velocity 100 is 0x64.
    EXPECT_EQ(calls.take(), (std::vector<Bytes>{{0x91, 0x48, 0x64}}));
    EXPECT_EQ(instrument->name(), "Callback");
}

TEST_F(BRMIDICallbackInstrumentTest, WithoutACallbackNothingHappensAndTheOutputIsASilentMixer) {
    auto instrument = BRPolyphonicNode::make<BRMIDICallbackInstrument>("Quiet");
    MIDIDestinationSender sender;
    OSLogCapture capture;
    sender.send(instrument->midiIn(), {{0x90, 0x3C, 0x64}, {0x80, 0x3C, 0x00}});
    // Messages without a callback must not leave log lines either.
    EXPECT_TRUE(capture.messages().empty());

    Calls calls;
    instrument->setCallback(calls.callback());
    // The callback set after construction must get this note, and neither of the two sent before
    // it.
    sender.send(instrument->midiIn(), {{0x90, 0x3C, 0x64}});
    EXPECT_EQ(calls.take(), (std::vector<Bytes>{{0x90, 0x3C, 0x64}}));

    auto node = instrument->avAudioNode();
    EXPECT_TRUE(std::dynamic_pointer_cast<AVAudioMixerNode>(node));
    auto attached = BRManager::engine()->attachedNodes();
    // The mixer must also be attached to the shared engine, not merely created.
    EXPECT_NE(std::find(attached.begin(), attached.end(), node), attached.end());
}
