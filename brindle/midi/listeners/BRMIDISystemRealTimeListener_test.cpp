/*
 * Feeds single-byte messages to the listener and compares the observer calls, with the state seen
 * in each, to the expected sequence.
 */
#include "brindle/midi/listeners/BRMIDISystemRealTimeListener.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Records the state as read inside the callback, which shows that it changes before the
// notification.
struct Transport : BRMIDISystemRealTimeObserver {
    std::vector<std::string> calls;
    void startSRT(BRMIDISystemRealTimeListener& l) override { calls.push_back("start " + name(l.state())); }
    void stopSRT(BRMIDISystemRealTimeListener& l) override { calls.push_back("stop " + name(l.state())); }
    void continueSRT(BRMIDISystemRealTimeListener& l) override { calls.push_back("continue " + name(l.state())); }
    static std::string name(SRTState s) {
        return s == SRTState::playing ? "playing" : s == SRTState::paused ? "paused" : "stopped";
    }
};
}  // namespace

TEST(BRMIDISystemRealTimeListener, FollowsStartContinueAndStop) {
    BRMIDISystemRealTimeListener listener;
    auto observer = std::make_shared<Transport>();
    listener.addObserver(observer);
    // 0xF8 and 0xFE leave no entry, so eight bytes give six calls. The two stops in a row show
    // paused turning into stopped.
    for (std::uint8_t byte : {0xFC, 0xFB, 0xFC, 0xFC, 0xF8, 0xFE, 0xFA, 0xFA}) listener.receivedMIDISystemCommand({byte}, 0);
    listener.receivedMIDISystemCommand({}, 0);
    // Observers read the new state; every message notifies, changed or not.
    EXPECT_EQ(observer->calls, (std::vector<std::string>{"stop stopped", "continue playing", "stop paused",
                                                         "stop stopped", "start playing", "start playing"}));
    listener.removeObserver(*observer);
    // Goes through the overload with a port. The state moves from playing to paused although no
    // observer is left to hear it.
    listener.receivedMIDISystemCommand({0xFC}, MIDIPortID{}, 0);
    EXPECT_EQ(observer->calls.size(), 6u);
    EXPECT_EQ(listener.state(), SRTState::paused);
}
