/*
 * Checks the hub's output side against two fake destinations that record what reaches them. The
 * fixture registers the destinations, then creates the hub; each test opens outputs, sends, and
 * compares the recorded packets or the captured log. The record is read straight after sending,
 * with no flush, so the tests rely on the callbacks having run by the time a send returns.
 */
#include <gtest/gtest.h>

#include "brindle/midi/BRMIDI.hpp"
#include "brindle/midi/testing/MIDILogLines.hpp"
#include "brindle/midi/testing/RecordingMIDIListener.hpp"

using Bytes = std::vector<std::uint8_t>;

namespace {
struct Sent {
    MIDIUniqueID to;
    Bytes bytes;
    MIDITimeStamp stamp;
    // Lets a test compare whole records in order, covering destination, bytes and stamp at once.
    bool operator==(const Sent&) const = default;
};

// Provides destinations 201 and 202 at indexes 0 and 1, named "Synth 201" and "Synth 202", both
// writing to one shared record.
class BRMIDISendingTest : public MIDIServerFixture {
protected:
    void SetUp() override {
        MIDIServerFixture::SetUp();
        for (MIDIUniqueID uid : {201, 202}) {
            MIDIServer::shared().addDestination(
                "Synth " + std::to_string(uid),
                [this, uid](const MIDIPacketList* list) {
                    const MIDIPacket& p = list->packet[0];
                    // Records just the first packet, which is enough because the hub puts one
                    // message in each list. An empty list is still recorded, so it would show up
                    // as a mismatch.
                    if (list->numPackets) sent.push_back({uid, Bytes(p.data, p.data + p.length), p.timeStamp});
                    else sent.push_back({uid, {}, 0});
                },
                uid);
        }
        hub = BRMIDI::create();
    }
    std::vector<Sent> sent;
    std::shared_ptr<BRMIDI> hub;
};
}  // namespace

TEST_F(BRMIDISendingTest, BuildersSendExactBytes) {
    hub->openOutput(201);
    hub->sendNoteOnMessage(60, 100, 2);
    hub->sendNoteOffMessage(60, 0, 2);
    hub->sendControllerMessage(7, 127, 0);
    // 8192 is 64 * 128, so the low byte is 0x00 and the high byte 0x40.
    hub->sendPitchBendMessage(8192, 1);
    hub->sendPitchBendMessage(16383, 1);
    hub->sendPitchBendMessage(65535, 1);
    hub->sendNoteOnMessage(200, 128, 16);  // kept to data bytes and channel 0
    hub->sendNoteOnMessageWithTime(60, 1, 0, 1000);
    // The event's own stamp, 77, must not reach the destination; the expected stamp is 0.
    hub->sendEvent(BRMIDIEvent({0xC1, 0x05}, 77));
    EXPECT_EQ(sent, (std::vector<Sent>{{201, {0x92, 0x3C, 0x64}, 0},
                                       {201, {0x82, 0x3C, 0x00}, 0},
                                       {201, {0xB0, 0x07, 0x7F}, 0},
                                       {201, {0xE1, 0x00, 0x40}, 0},
                                       {201, {0xE1, 0x7F, 0x7F}, 0},
                                       {201, {0xE1, 0x7F, 0x7F}, 0},
                                       {201, {0x90, 0x48, 0x00}, 0},
                                       {201, {0x90, 0x3C, 0x01}, 1000},
                                       {201, {0xC1, 0x05}, 0}}));
}

// Probes both limits from each side: 65522 + 14 is exactly 65536, and 258 + 14 is exactly 272. One
// byte more must be logged and not sent.
TEST_F(BRMIDISendingTest, SizeLimitsAreCheckedAndLogged) {
    hub->openOutput();
    OSLogCapture capture;
    hub->sendMessage(Bytes(65522, 0x01));
    // One message counts twice, because openOutput() without an identifier opened both
    // destinations.
    EXPECT_EQ(sent.size(), 2u);
    hub->sendMessage(Bytes(65523, 0x01));
    EXPECT_TRUE(logged(capture, "error sending midi : data array is too large, requires a buffer larger than 65536"));
    hub->sendMessageWithTime(Bytes(258, 0x01), 5);
    // Still 4 after the timed message: 2 from the first send, none from the oversized one, 2 from
    // this one.
    EXPECT_EQ(sent.size(), 4u);
    hub->sendMessageWithTime(Bytes(259, 0x01), 5);
    EXPECT_EQ(sent.size(), 4u);
    EXPECT_TRUE(logged(capture, "error sending midi: Failed to add packet to packet list."));
}

TEST_F(BRMIDISendingTest, OpeningAndClosingDestinations) {
    OSLogCapture capture;
    hub->sendNoteOnMessage(1, 1, 0);  // nothing open: nothing sent, nothing logged
    EXPECT_TRUE(capture.messages().empty());
    // An unknown identifier still creates the port but adds no endpoint.
    hub->openOutput(999);
    EXPECT_NE(hub->outputPort(), 0u);
    EXPECT_TRUE(hub->endpoints().empty());
    hub->openOutputByName("Nowhere");
    // The valid indexes are 0 and 1, so 2 is the first one past the end.
    hub->openOutputByIndex(2);
    hub->openOutputByIndex(-1);
    EXPECT_TRUE(hub->endpoints().empty());

    // Inputs stay out of the destinations messages go to.
    MIDIEndpointRef keys = MIDIServer::shared().addSource("Keys", 301);
    hub->openInput(301);
    hub->openOutputByName("Synth 202");
    hub->openOutputByIndex(0);
    EXPECT_EQ(hub->endpoints().size(), 2u);
    hub->sendNoteOnMessage(60, 1, 0);
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_FALSE(logged(capture, "error sending midi: " + std::to_string(kMIDIWrongEndpointType)));
    (void)keys;

    hub->closeOutput(201);
    // Destination 202 is still open and keeps the port alive; closing it below disposes of the
    // port.
    EXPECT_NE(hub->outputPort(), 0u);
    hub->closeOutputByName("Nowhere");
    hub->closeOutputByName("Synth 202");
    EXPECT_EQ(hub->outputPort(), 0u);
    EXPECT_TRUE(logged(capture, "Disposed MIDI Output port"));
    // Closing something that was never open still logs a line, with "Unknown" as the name.
    hub->closeOutput(555);
    EXPECT_TRUE(logged(capture, "Closing MIDI Output 'Unknown'"));
    EXPECT_EQ(hub->destinationName(202), "Synth 202");
    EXPECT_EQ(hub->destinationUIDs(), (std::vector<MIDIUniqueID>{201, 202}));
}

// The hub keeps its reference to the removed destination, so sending to it fails with
// kMIDIObjectNotFound while 202 is still served.
TEST_F(BRMIDISendingTest, AVanishedDestinationIsLoggedAndTheOthersStillGetTheMessage) {
    hub->openOutput();
    MIDIServer::shared().removeEndpoint(MIDIGetDestination(0));
    OSLogCapture capture;
    hub->sendNoteOnMessage(60, 100, 0);
    EXPECT_EQ(sent, (std::vector<Sent>{{202, {0x90, 0x3C, 0x64}, 0}}));
    EXPECT_TRUE(logged(capture, "error sending midi: " + std::to_string(kMIDIObjectNotFound)));
}
