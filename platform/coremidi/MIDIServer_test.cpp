/*
 * Drives the server through the public CoreMIDI calls and checks what comes back: deliveries,
 * error codes, enumeration and notifications. Calls are made on the test's thread while read
 * blocks and notifications run on the receive thread, so the tests call flush() before they look
 * at what those collected. The fixture begins with the system bridge off and an emptied server,
 * which makes exact endpoint counts possible. The last test does without the fixture and builds a
 * bridge of its own.
 */
#include "platform/coremidi/MIDIServer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audiotoolbox/CoreAudioTypes.hpp"
#include "platform/coremidi/MIDIPacketListBuffer.hpp"
#include "platform/coremidi/MIDISystemBridge.hpp"

namespace {
// Collects packets in four parallel vectors, where index i describes the same packet in each. The
// block writes them on the receive thread, and the tests read them without the mutex once flush()
// has returned.
struct Received {
    std::mutex mutex;
    std::vector<std::vector<std::uint8_t>> packets;
    std::vector<MIDITimeStamp> stamps;
    std::vector<void*> refCons;
    std::vector<std::thread::id> threads;

    MIDIReadBlock block() {
        // The block holds a bare pointer to this object, so the object has to outlive every
        // delivery to the port or destination that was given the block.
        return [this](const MIDIPacketList* list, void* refCon) {
            std::lock_guard lock(mutex);
            const MIDIPacket* packet = &list->packet[0];
            // Packets vary in length, so the walk has to go through MIDIPacketNext; indexing
            // packet[i] would land in the wrong place after the first.
            for (std::uint32_t i = 0; i < list->numPackets; ++i, packet = MIDIPacketNext(packet)) {
                packets.emplace_back(packet->data, packet->data + packet->length);
                stamps.push_back(MIDITimeStamp{packet->timeStamp});
                refCons.push_back(refCon);
                threads.push_back(std::this_thread::get_id());
            }
        };
    }
};

MIDIPacketListBuffer listOf(MIDITimeStamp stamp, std::vector<std::uint8_t> bytes) {
    MIDIPacketListBuffer buffer;
    buffer.add(stamp, bytes);
    return buffer;
}

class MIDIServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The switch has to come before the client is created, because the first client is what
        // starts the bridge. With it on, the machine's own ports would be included in the endpoint
        // counts.
        MIDIServer::shared().setSystemBridgeEnabled(false);
        MIDIServer::shared().reset();
        ASSERT_EQ(MIDIClientCreateWithBlock("Test", &client, nullptr), noErr);
    }
    void TearDown() override { MIDIServer::shared().reset(); }
    MIDIClientRef client = 0;
};
}  // namespace

TEST_F(MIDIServerTest, InjectedPacketsReachConnectedPortsOnTheReceiveThread) {
    auto& server = MIDIServer::shared();
    MIDIEndpointRef keys = server.addSource("Keys", 77);
    Received received;
    MIDIPortRef port = 0;
    ASSERT_EQ(MIDIInputPortCreateWithBlock(client, "In", &port, received.block()), noErr);
    // Only the address of this variable matters: it comes back with each packet and shows which
    // connection delivered it.
    int refCon = 0;
    ASSERT_EQ(MIDIPortConnectSource(port, keys, &refCon), noErr);

    auto list = listOf(1234, {0x90, 0x3C, 0x64});
    EXPECT_EQ(server.inject(keys, list.list()), noErr);
    server.flush();
    ASSERT_EQ(received.packets.size(), 1u);
    EXPECT_EQ(received.packets[0], (std::vector<std::uint8_t>{0x90, 0x3C, 0x64}));
    EXPECT_EQ(received.stamps[0], 1234u);
    EXPECT_EQ(received.refCons[0], &refCon);
    EXPECT_NE(received.threads[0], std::this_thread::get_id());

    EXPECT_EQ(MIDIPortDisconnectSource(port, keys), noErr);
    // A second disconnect finds nothing to undo and says so with its own code instead of
    // succeeding quietly.
    EXPECT_EQ(MIDIPortDisconnectSource(port, keys), kMIDINoConnection);
    server.inject(keys, list.list());
    // Without this flush a packet that was still delivered after the disconnect could arrive after
    // the count is read, and the check would pass by luck.
    server.flush();
    EXPECT_EQ(received.packets.size(), 1u);
}

TEST_F(MIDIServerTest, EnumerationHidesPrivateEndpointsAndReadsPropertiesAfresh) {
    auto& server = MIDIServer::shared();
    MIDIEndpointRef visible = server.addSource("Visible", 5);
    MIDIEndpointRef hidden = 0;
    ASSERT_EQ(MIDISourceCreate(client, "Hidden", &hidden), noErr);
    EXPECT_EQ(MIDIGetNumberOfSources(), 2u);
    // The private flag takes effect on the next count: two sources become one, though the hidden
    // endpoint still exists and its reference still works below.
    EXPECT_EQ(MIDIObjectSetIntegerProperty(hidden, kMIDIPropertyPrivate, 1), noErr);
    ASSERT_EQ(MIDIGetNumberOfSources(), 1u);
    EXPECT_EQ(MIDIGetSource(0), visible);
    // An index past the end gives 0, the null reference. Index 1 was within range before the
    // hidden source left the list.
    EXPECT_EQ(MIDIGetSource(1), 0u);

    std::string text;
    std::int32_t number = 0;
    EXPECT_EQ(MIDIObjectGetStringProperty(visible, kMIDIPropertyName, &text), noErr);
    EXPECT_EQ(text, "Visible");
    // The model was not set on this endpoint, and that is reported as an unknown property, not as
    // an empty string.
    EXPECT_EQ(MIDIObjectGetStringProperty(visible, kMIDIPropertyModel, &text), kMIDIUnknownProperty);
    EXPECT_EQ(MIDIObjectGetIntegerProperty(visible, kMIDIPropertyUniqueID, &number), noErr);
    EXPECT_EQ(number, 5);
    // A taken unique identifier is refused; the endpoint keeps its own.
    EXPECT_EQ(MIDIObjectSetIntegerProperty(hidden, kMIDIPropertyUniqueID, 5), kMIDIIDNotUnique);
    EXPECT_EQ(MIDIObjectGetIntegerProperty(hidden, kMIDIPropertyUniqueID, &number), noErr);
    EXPECT_NE(number, 5);

    server.removeEndpoint(visible);
    // The count goes from one to zero because the source still in the server is private.
    EXPECT_EQ(MIDIGetNumberOfSources(), 0u);
}

TEST_F(MIDIServerTest, VirtualEndpointsCarrySendsAndReceives) {
    auto& server = MIDIServer::shared();
    Received atDestination;
    MIDIEndpointRef destination = 0;
    ASSERT_EQ(MIDIDestinationCreateWithBlock(client, "Dest", &destination, atDestination.block()), noErr);
    MIDIPortRef out = 0;
    ASSERT_EQ(MIDIOutputPortCreate(client, "Out", &out), noErr);
    auto note = listOf(0, {0x80, 0x3C, 0x00});
    // The send only queues the list for the destination's read block, so its arrival is checked
    // further down, after the flush.
    EXPECT_EQ(MIDISend(out, destination, note.list()), noErr);

    // A virtual source's lists reach the input ports connected to it.
    MIDIEndpointRef source = 0;
    ASSERT_EQ(MIDISourceCreate(client, "Src", &source), noErr);
    Received atInput;
    MIDIPortRef in = 0;
    ASSERT_EQ(MIDIInputPortCreateWithBlock(client, "In", &in, atInput.block()), noErr);
    ASSERT_EQ(MIDIPortConnectSource(in, source, nullptr), noErr);
    EXPECT_EQ(MIDIReceived(source, note.list()), noErr);
    // Sending to a source fails; so does receiving through a destination.
    EXPECT_EQ(MIDISend(out, source, note.list()), kMIDIWrongEndpointType);
    // The two wrong directions give different codes: a source used as a send target is the wrong
    // type, while a destination is not found among the sources.
    EXPECT_EQ(MIDIReceived(destination, note.list()), kMIDIObjectNotFound);
    // One flush covers both routes, since the destination's block and the input port's block are
    // called by the same thread.
    server.flush();
    EXPECT_EQ(atDestination.packets.size(), 1u);
    EXPECT_EQ(atInput.packets.size(), 1u);

    // Disposed endpoints deliver nothing more.
    EXPECT_EQ(MIDIEndpointDispose(destination), noErr);
    EXPECT_EQ(MIDISend(out, destination, note.list()), kMIDIObjectNotFound);
    // The stale reference is refused by both calls, but with different codes: object not found for
    // a send, unknown endpoint for a second dispose.
    EXPECT_EQ(MIDIEndpointDispose(destination), kMIDIUnknownEndpoint);
}

TEST_F(MIDIServerTest, ExternalDestinationsHandSendsToTheirSink) {
    auto& server = MIDIServer::shared();
    std::vector<std::uint8_t> sent;
    // An external destination's sink runs inside MIDISend on the calling thread, so `sent` needs
    // neither a mutex nor a flush before it is read.
    MIDIEndpointRef synth = server.addDestination("Synth", [&](const MIDIPacketList* list) {
        sent.assign(list->packet[0].data, list->packet[0].data + list->packet[0].length);
    });
    MIDIPortRef out = 0;
    ASSERT_EQ(MIDIOutputPortCreate(client, "Out", &out), noErr);
    auto list = listOf(0, {0xB0, 0x07, 0x7F});
    EXPECT_EQ(MIDISend(out, synth, list.list()), noErr);
    EXPECT_EQ(sent, (std::vector<std::uint8_t>{0xB0, 0x07, 0x7F}));
    // 12345 is no port the server handed out here, and the port is refused although the
    // destination is valid.
    EXPECT_EQ(MIDISend(12345, synth, list.list()), kMIDIInvalidPort);
    // Clients can dispose only virtual endpoints; an external one is taken away with
    // removeEndpoint.
    EXPECT_EQ(MIDIEndpointDispose(synth), kMIDIUnknownEndpoint);
}

TEST_F(MIDIServerTest, ClientsHearSetupAndPropertyChanges) {
    std::mutex mutex;
    std::vector<MIDINotificationMessageID> ids;
    std::string property;
    MIDIClientRef listening = 0;
    ASSERT_EQ(MIDIClientCreateWithBlock("Listening", &listening,
                                        [&](const MIDINotification* message) {
                                            std::lock_guard lock(mutex);
                                            ids.push_back(message->messageID);
                                            if (message->messageID == kMIDIMsgPropertyChanged) {
                                                // The cast is valid only for this message ID, as
                                                // other notifications lack the property fields.
                                                property = reinterpret_cast<const MIDIObjectPropertyChangeNotification*>(
                                                               message)->propertyName;
                                            }
                                        }),
              noErr);
    MIDIEndpointRef source = MIDIServer::shared().addSource("Pads");
    MIDIObjectSetStringProperty(source, kMIDIPropertyDisplayName, "Pads 1");
    MIDIServer::shared().flush();
    // The listening client existed before the source was added, so it hears exactly two messages,
    // in the order of the two calls.
    EXPECT_EQ(ids, (std::vector<MIDINotificationMessageID>{kMIDIMsgSetupChanged, kMIDIMsgPropertyChanged}));
    EXPECT_EQ(property, kMIDIPropertyDisplayName);
}

TEST(MIDISystemBridge, PublishesNothingWithoutASystemService) {
    if (MIDISystemBridge::systemAvailable()) GTEST_SKIP() << "a system MIDI service is present";
    // An empty server makes the zero counts below meaningful. No client is created here, so the
    // server does not start a bridge of its own beside this one.
    MIDIServer::shared().reset();
    MIDISystemBridge bridge(MIDIServer::shared());
    bridge.start();
    EXPECT_EQ(bridge.publishedCount(), 0u);
    EXPECT_EQ(MIDIGetNumberOfSources(), 0u);
    EXPECT_EQ(MIDIGetNumberOfDestinations(), 0u);
}
