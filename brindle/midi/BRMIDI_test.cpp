/*
 * Covers the hub's receiving side: opening and closing inputs, splitting packets into messages,
 * listeners, transformers and teardown. Tests inject raw bytes at fake sources, call flush() to
 * let the receive thread catch up, and compare the listener's recorded calls as text. In those
 * texts "port" is the identifier the input was opened with and "@" the packet's time stamp.
 */
#include "brindle/midi/BRMIDI.hpp"

#include <gtest/gtest.h>

#include "brindle/midi/testing/MIDILogLines.hpp"
#include "brindle/midi/testing/RecordingMIDIListener.hpp"

using Calls = std::vector<std::string>;

namespace {
// Sets up three sources at indexes 0 to 2 with identifiers 101 to 103, plus a hub that already has
// one listener.
class BRMIDITest : public MIDIServerFixture {
protected:
    void SetUp() override {
        MIDIServerFixture::SetUp();
        a = MIDIServer::shared().addSource("Keys", 101);
        b = MIDIServer::shared().addSource("Pads", 102);
        c = MIDIServer::shared().addSource("Drums", 103);
        hub = BRMIDI::create();
        // Lets queued work finish before the listener is added, so its record holds just what the
        // test causes.
        flush();
        hub->addListener(listener);
    }
    MIDIEndpointRef a = 0, b = 0, c = 0;
    std::shared_ptr<BRMIDI> hub;
    std::shared_ptr<RecordingMIDIListener> listener = std::make_shared<RecordingMIDIListener>();
};

// Returns no events, which shows that listeners get the transformer's result and not its input.
struct DropAll : BRMIDITransformer {
    std::vector<BRMIDIEvent> transform(const std::vector<BRMIDIEvent>&) override { return {}; }
};
}  // namespace

TEST_F(BRMIDITest, DeliversEachMessageKindOnTheReceiveThread) {
    hub->openInput(101);
    // One packet holds three complete messages, and each must come out as its own call.
    inject(a, 7, {0x91, 0x40, 0x64, 0x91, 0x40, 0x00, 0x81, 0x40, 0x10});
    // Pitch bend data comes low byte first: 0x00 0x40 is 64 * 128 = 8192, and 0x7F 0x7F is 16383.
    inject(a, 8, {0xE2, 0x00, 0x40, 0xE2, 0x7F, 0x7F, 0xB3, 0x07, 0x64, 0xC4, 0x05, 0xD5, 0x30, 0xA6, 0x3C, 0x20});
    inject(a, 1000, {0xF8});
    // No call is expected for this byte: the list below has nothing stamped @9.
    inject(a, 9, {0xFF});
    // The SysEx message ends at 0xF7, and the two bytes after it form a separate message.
    inject(a, 10, {0xF0, 0x7E, 0xF7, 0xF3, 0x02});
    flush();
    EXPECT_EQ(listener->calls(), (Calls{
                                     "noteOn 64 100 ch1 port101 @7",
                                     "noteOff 64 0 ch1 port101 @7",  // a note-on of velocity 0 ends the note
                                     "noteOff 64 16 ch1 port101 @7",
                                     "pitchWheel 8192 ch2 port101 @8",
                                     "pitchWheel 16383 ch2 port101 @8",
                                     "controller 7 100 ch3 port101 @8",
                                     "program 5 ch4 port101 @8",
                                     "aftertouch 48 ch5 port101 @8",
                                     "polyAftertouch 60 32 ch6 port101 @8",
                                     "system 248 port101 @1000",
                                     "system 240 126 247 port101 @10",
                                     "system 243 2 port101 @10",  // every message keeps its packet's stamp
                                 }));
    // Listeners are called away from the test's own thread, so a listener must be ready for that.
    for (auto id : listener->threads()) EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(BRMIDITest, ListenersAndTransformersAreSnapshots) {
    // SetUp has already added this listener, so it is now registered twice.
    hub->addListener(listener);
    hub->openInput(102);
    inject(b, 0, {0x90, 0x3C, 0x64});
    flush();
    EXPECT_EQ(listener->calls().size(), 2u);  // listed twice, called twice

    auto drop = std::make_shared<DropAll>();
    hub->addTransformer(drop);
    inject(b, 0, {0x90, 0x3C, 0x64});
    flush();
    // The count stays at 2 because the transformer removed the new event before delivery.
    EXPECT_EQ(listener->calls().size(), 2u);
    hub->removeTransformer(*drop);
    // A single removal clears both registrations, as the empty list below shows.
    hub->removeListener(*listener);
    EXPECT_TRUE(hub->listeners().empty());
    EXPECT_TRUE(hub->transformers().empty());
}

TEST_F(BRMIDITest, OpeningEverySourceKeepsAPortPerSource) {
    hub->openInput(0);
    EXPECT_EQ(hub->inputPorts().size(), 3u);
    EXPECT_EQ(hub->inputEndpoints().at(103), c);
    hub->openInput(0);  // already open: no second port, no double delivery
    EXPECT_EQ(hub->inputPorts().size(), 3u);
    inject(c, 0, {0x99, 0x24, 0x7F});
    flush();
    // The port reads 0 rather than 103, because events carry the identifier passed to openInput,
    // and 0 opened every source.
    EXPECT_EQ(listener->calls(), (Calls{"noteOn 36 127 ch9 port0 @0"}));

    OSLogCapture capture;
    hub->closeInput(102);
    EXPECT_EQ(hub->inputPorts().size(), 2u);
    hub->closeInput();  // 0 closes every port
    EXPECT_TRUE(hub->inputPorts().empty());
    EXPECT_TRUE(logged(capture, "Closing MIDI Input 'Pads'"));
    EXPECT_TRUE(logged(capture, "Disconnected Pads and removed it from endpoints and input ports"));
    EXPECT_TRUE(logged(capture, "Disposed Pads"));
    listener->clear();
    // With every port closed, the same bytes that were delivered before must now go nowhere.
    inject(c, 0, {0x99, 0x24, 0x7F});
    flush();
    EXPECT_TRUE(listener->calls().empty());
}

TEST_F(BRMIDITest, NamesAndIndexesThatMatchNothingOpenNothing) {
    OSLogCapture capture;
    hub->openInputByName("Nowhere");
    // Three sources exist, so index 3 is the first one past the end.
    hub->openInputByIndex(3);
    hub->openInputByIndex(-1);
    EXPECT_TRUE(hub->inputPorts().empty());
    // An identifier no source has is logged and changes nothing.
    hub->closeInput(12345);
    EXPECT_TRUE(logged(capture, "Trying to close midi input 12345, but no name was found"));
    hub->openInputByName("Drums");
    EXPECT_EQ(hub->inputPorts().count(103), 1u);
    hub->closeAllInputs();
    EXPECT_TRUE(hub->inputPorts().empty());
    EXPECT_EQ(hub->inputNames(), (std::vector<std::string>{"Keys", "Pads", "Drums"}));
    EXPECT_EQ(hub->inputName(102), "Pads");
    EXPECT_EQ(hub->uidForInputAtIndex(2), 103);
}

// Source a sends one SysEx message over three packets, with a note from source b in between. The
// note is delivered at once, and the SysEx bytes stay unmixed because each input gathers its own.
// The finished message takes the stamp of the packet that ended it, 4.
TEST_F(BRMIDITest, SysExIsGatheredPerInput) {
    hub->openInput(0);
    inject(a, 1, {0xF0, 0x43, 0x10});
    inject(b, 2, {0x90, 0x3C, 0x64});  // arrives in the middle of the other input's message
    inject(a, 3, {0x4C, 0x00});
    inject(a, 4, {0x7E, 0xF7});
    flush();
    EXPECT_EQ(listener->calls(),
              (Calls{"noteOn 60 100 ch0 port0 @2", "system 240 67 16 76 0 126 247 port0 @4"}));
}

TEST_F(BRMIDITest, ClientNotificationsReachListeners) {
    // Set here so that setup changes are recorded among the listener's calls.
    listener->recordSetupChanges = true;
    MIDIServer::shared().addSource("Late");
    flush();
    EXPECT_EQ(listener->calls(), (Calls{"setupChange"}));
}

// The first event is a note-on without its velocity byte, the second a lone 0xFF. Two events for
// two registrations of the listener make four log lines and no calls.
TEST_F(BRMIDITest, HandingInAnUnusableEventLogsOncePerListener) {
    hub->addListener(listener);
    OSLogCapture capture;
    hub->handleMIDIMessage(BRMIDIEvent({0x90, 0x3C}), 0);
    hub->handleMIDIMessage(BRMIDIEvent({0xFF}), 0);
    EXPECT_EQ(loggedLines(capture), Calls(4, "No usable status detected in handleMIDIMessage"));
    EXPECT_TRUE(listener->calls().empty());
}

TEST_F(BRMIDITest, ADestroyedHubLeavesNoPortsBehind) {
    hub->openInput(0);
    hub->createVirtualPorts();
    // The three fake sources plus the hub's own virtual source.
    EXPECT_EQ(MIDIGetNumberOfSources(), 4u);
    hub.reset();
    flush();  // a notification running on the receive thread may hold the hub a moment longer
    EXPECT_EQ(MIDIGetNumberOfSources(), 3u);
    // The source still exists, but the hub that listened to it is gone, so nothing may be
    // delivered.
    inject(a, 0, {0x90, 0x3C, 0x64});
    flush();
    EXPECT_TRUE(listener->calls().empty());
}
