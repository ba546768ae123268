/*
 * Checks that a BRMIDINode takes on its wrapped node's audio node, creates a listed destination,
 * and turns incoming notes into `play` and `stop`. The wrapped node is a recorder whose lines are
 * read after `send` has waited for delivery.
 */
#include "brindle/midi/nodes/BRMIDINode.hpp"

#include <gtest/gtest.h>

#include "brindle/midi/testing/MIDIDestinationSender.hpp"
#include "brindle/midi/testing/RecordingMIDIListener.hpp"

namespace {
using Packets = std::vector<std::vector<std::uint8_t>>;

class RecordingPolyphonicNode : public BRPolyphonicNode {
public:
    using BRPolyphonicNode::play;
    void play(std::uint8_t n, std::uint8_t v, std::uint8_t c, double) override {
        record("play " + std::to_string(n) + " " + std::to_string(v) + " ch" + std::to_string(c));
    }
    void stop(std::uint8_t n) override { record("stop " + std::to_string(n)); }
    // Empties the list as it returns it, under the mutex because `record` also runs on the receive
    // thread.
    std::vector<std::string> takeCalls() {
        std::lock_guard lock(mutex_);
        return std::exchange(calls_, {});
    }

private:
    void record(std::string line) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(line));
    }
    std::mutex mutex_;
    std::vector<std::string> calls_;
};

using BRMIDINodeTest = MIDIServerFixture;
}  // namespace

TEST_F(BRMIDINodeTest, StandsForTheWrappedNodeBehindAPublicDestination) {
    auto wrapped = BRPolyphonicNode::make<RecordingPolyphonicNode>();
    auto node = std::make_shared<BRMIDINode>(wrapped);
    EXPECT_EQ(node->name(), "BRMIDINode");
    EXPECT_EQ(node->avAudioNode(), wrapped->avAudioNode());
    std::string name;
    MIDIObjectGetStringProperty(node->midiIn(), kMIDIPropertyName, &name);
    EXPECT_EQ(name, "Unnamed");
    bool listed = false;
    // The endpoint has to turn up among the listed destinations; `|=` keeps an earlier match.
    for (ItemCount i = 0; i < MIDIGetNumberOfDestinations(); ++i) listed |= MIDIGetDestination(i) == node->midiIn();
    EXPECT_TRUE(listed);
}

TEST_F(BRMIDINodeTest, PlaysEveryNoteOfEveryPacket) {
    auto wrapped = BRPolyphonicNode::make<RecordingPolyphonicNode>();
    auto node = std::make_shared<BRMIDINode>(wrapped, "Keys");
    MIDIDestinationSender sender;
    // In the fourth case the note sits in the second packet of the list, behind a clock byte; in
    // the fifth, two notes share one packet. Controller and program change leave no line, the
    // latter having only two bytes.
    const std::vector<std::pair<Packets, std::vector<std::string>>> cases = {
        {{{0x91, 0x3C, 0x64}}, {"play 60 100 ch1"}},
        {{{0x91, 0x3C, 0x00}}, {"stop 60"}},
        {{{0x81, 0x3C, 0x40}}, {"stop 60"}},
        {{{0xF8}, {0x90, 0x3C, 0x64}}, {"play 60 100 ch0"}},
        {{{0x90, 0x3C, 0x64, 0x90, 0x3E, 0x64}}, {"play 60 100 ch0", "play 62 100 ch0"}},
        {{{0xB0, 0x01, 0x10}, {0xC0, 0x01}}, {}},
    };
    for (const auto& [packets, calls] : cases) {
        SCOPED_TRACE(calls.empty() ? "nothing" : calls[0]);
        sender.send(node->midiIn(), packets);
        EXPECT_EQ(wrapped->takeCalls(), calls);
    }
    // The listener form with velocity 0 stops the note; channel, port and offset play no part.
    node->receivedMIDINoteOn(64, 0, 2, MIDIPortID(3), 5);
    EXPECT_EQ(wrapped->takeCalls(), (std::vector<std::string>{"stop 64"}));
}
