// Real-time: a system MIDI port that the test opens while the bridge runs (on the ALSA sequencer
// when there is one, else on the JACK server named by BRINDLE_JACK_SERVER, which scripts/test
// starts) is published within two seconds, plays into the server, and is retired when it closes.
// On JACK, the bridge's clients are watched through libjack.
#include "platform/coremidi/MIDISystemBridge.hpp"

#include <gtest/gtest.h>
#include <RtMidi.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audiotoolbox/CoreAudioTypes.hpp"
#include "platform/coremidi/CoreMIDI.hpp"
#include "platform/coremidi/MIDIServer.hpp"

namespace {
// Polls `done` every 20 ms. The condition is tested before the clock, so it runs at least once and
// a success on the last round still counts. It may have side effects: one test below sends a note
// on each round.
bool waitFor(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Looks for a part of the name because the system adds to it: RtMidi's ALSA names carry the
// client, the port and their numbers. Returns the first match, or 0 when there is none.
MIDIEndpointRef sourceNamed(const std::string& part) {
    for (ItemCount i = 0; i < MIDIGetNumberOfSources(); ++i) {
        // Fresh for each source, so a failed read leaves an empty name and not the one before it.
        std::string name;
        MIDIObjectGetStringProperty(MIDIGetSource(i), kMIDIPropertyName, &name);
        if (name.find(part) != std::string::npos) return MIDIGetSource(i);
    }
    return 0;
}
}  // namespace

TEST(RealtimeMIDIBridge, PortsPluggedInWhileRunningPlayAndUnpluggedOnesAreRetired) {
    RtMidi::Api api;
    // The same order of preference as the bridge's, so that the test's port appears on the system
    // the bridge watches.
    if (access("/dev/snd/seq", R_OK | W_OK) == 0) {
        api = RtMidi::LINUX_ALSA;
    } else {
        const char* server = std::getenv("BRINDLE_JACK_SERVER");
        if (!server || !*server) GTEST_SKIP() << "no ALSA sequencer and no JACK server (BRINDLE_JACK_SERVER unset)";
        // RtMidi names no server when it opens its JACK client, and libjack then takes the one in
        // this variable.
        setenv("JACK_DEFAULT_SERVER", server, 1);
        api = RtMidi::UNIX_JACK;
    }
    auto& server = MIDIServer::shared();
    server.setSystemBridgeEnabled(false);  // only the bridge of this test
    server.reset();

    // Counted on the receive thread and read on the test's thread, hence atomic.
    std::atomic<int> setupChanges{0};
    std::mutex mutex;
    std::vector<std::vector<std::uint8_t>> received;
    MIDIClientRef client = 0;
    ASSERT_EQ(MIDIClientCreateWithBlock("Test", &client,
                                        [&](const MIDINotification* m) {
                                            if (m->messageID == kMIDIMsgSetupChanged) ++setupChanges;
                                        }),
              noErr);
    MIDIPortRef port = 0;
    ASSERT_EQ(MIDIInputPortCreateWithBlock(client, "In", &port,
                                           [&](const MIDIPacketList* list, void*) {
                                               std::lock_guard lock(mutex);
                                               const MIDIPacket* p = &list->packet[0];
                                               for (std::uint32_t i = 0; i < list->numPackets; ++i, p = MIDIPacketNext(p))
                                                   received.emplace_back(p->data, p->data + p->length);
                                           }),
              noErr);
    {
        // The inner scope ends the bridge before the last checks, so that its destructor's
        // clean-up can be seen.
        MIDISystemBridge bridge(server);
        bridge.start();
        // The machine may have MIDI ports of its own, so later counts are compared with this one
        // and not with zero.
        const std::size_t before = bridge.publishedCount();
        EXPECT_EQ(sourceNamed("BridgeTest"), 0u);

        auto keyboard = std::make_unique<RtMidiOut>(api, "BridgeTest");
        // A virtual output is a port that others can read from, so the bridge publishes it as a
        // source.
        keyboard->openVirtualPort("Keys");
        const auto plugged = std::chrono::steady_clock::now();
        // The wait allows more than the two seconds checked next, so a port that is merely late
        // fails on its time and one that never comes fails here. With a scan each second, about
        // one second is usual.
        ASSERT_TRUE(waitFor([] { return sourceNamed("BridgeTest") != 0; }, 2.5)) << "the new port was not published";
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - plugged).count(), 2.0);
        // The endpoint can be enumerated before the receive thread has called the notification
        // block, so the counter is read only after a flush.
        server.flush();
        EXPECT_GT(setupChanges.load(), 0);
        EXPECT_EQ(bridge.publishedCount(), before + 1);

        ASSERT_EQ(MIDIPortConnectSource(port, sourceNamed("BridgeTest"), nullptr), noErr);
        // A JACK port passes MIDI from the next cycle on; send until one arrives.
        const std::vector<unsigned char> note{0x90, 60, 100};
        EXPECT_TRUE(waitFor(
            [&] {
                // Sent again on each poll, before the mutex is taken. Several copies may arrive,
                // which is why only the first is compared below.
                keyboard->sendMessage(&note);
                std::lock_guard lock(mutex);
                return !received.empty();
            },
            2.0));
        {
            // Notes sent in earlier rounds may still be coming in on the receive thread while this
            // reads.
            std::lock_guard lock(mutex);
            ASSERT_FALSE(received.empty());
            EXPECT_EQ(received.front(), (std::vector<std::uint8_t>{0x90, 60, 100}));
        }

        keyboard.reset();  // unplugged
        // Closing the port tells the bridge nothing directly; the endpoint goes when the next scan
        // no longer finds the name.
        EXPECT_TRUE(waitFor([] { return sourceNamed("BridgeTest") == 0; }, 2.5)) << "the vanished port stayed";
        EXPECT_EQ(bridge.publishedCount(), before);
    }
    // The bridge has gone with all it published.
    EXPECT_EQ(MIDIGetNumberOfSources(), 0u);
    // The client's blocks refer to local variables of this test, so it is disposed while they
    // still exist.
    MIDIClientDispose(client);
    server.reset();
    // The switch belongs to the one server of the process, so it is turned back on for whatever
    // runs next.
    server.setSystemBridgeEnabled(true);
}

namespace {
// A JACK client of the test's own: a MIDI output it can play into and a MIDI input that counts
// what reaches it.
struct JackFixture {
    // Stays null when no server could be reached. The constructor then stops early, and the tests
    // check this pointer before they go on.
    jack_client_t* client = nullptr;
    jack_port_t* out = nullptr;
    jack_port_t* in = nullptr;
    // Set by the test's thread and read by JACK's process thread, which must not block on a mutex;
    // the counters below are atomic for the same reason.
    std::atomic<bool> sending{false};
    std::atomic<int> received{0};
    std::atomic<std::uint8_t> firstKey{0};

    // Without ports the client is never activated: it can look up other clients and ports but
    // takes no part in the process cycle.
    JackFixture(const char* name, bool withPorts) {
        const char* server = std::getenv("BRINDLE_JACK_SERVER");
        // JackServerName makes jack_client_open read the extra argument as the server's name.
        // JackNoStartServer makes the call fail when no server runs instead of launching one.
        client = server && *server ? jack_client_open(name, JackOptions(JackNoStartServer | JackServerName), nullptr, server)
                                   : jack_client_open(name, JackNoStartServer, nullptr);
        if (!client || !withPorts) return;
        out = jack_port_register(client, "keys", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        in = jack_port_register(client, "synth", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        // Set while the client is inactive, as JACK requires, and after both ports are registered,
        // because the callback uses them from its first cycle.
        jack_set_process_callback(
            client,
            [](jack_nframes_t frames, void* self) {
                auto* f = static_cast<JackFixture*>(self);
                void* outBuffer = jack_port_get_buffer(f->out, frames);
                // JACK wants a MIDI output buffer cleared in every cycle, also in those that write
                // nothing; otherwise old events could go out again.
                jack_midi_clear_buffer(outBuffer);
                if (f->sending.load()) {
                    const jack_midi_data_t note[3] = {0x90, 64, 90};
                    // One note per cycle, placed in the middle: with 256 frames it falls on frame
                    // 128. Key 64 is what the test later looks for at the server's end.
                    jack_midi_event_write(outBuffer, frames / 2, note, 3);
                }
                void* inBuffer = jack_port_get_buffer(f->in, frames);
                jack_midi_event_t event;
                for (std::uint32_t e = 0; e < jack_midi_get_event_count(inBuffer); ++e) {
                    // Events of other sizes are passed over and not counted, because the size is
                    // tested before the counter is raised.
                    if (jack_midi_event_get(&event, inBuffer, e) == 0 && event.size == 3 && f->received++ == 0)
                        f->firstKey.store(event.buffer[1]);
                }
                return 0;
            },
            this);
        jack_activate(client);
    }
    ~JackFixture() {
        if (client) jack_client_close(client);
    }

    // Clients of the bridges (any process's) and how many ports each has.
    std::map<std::string, int> bridgeClients() const {
        std::map<std::string, int> clients;
        for (int n = 0; n < 16; ++n) {
            char name[32];
            // JACK numbers clients that ask for a name in use, so this tries "Brindle MIDI", then
            // "Brindle MIDI-01" up to "Brindle MIDI-15". For n = 0 the format has no placeholder
            // and the extra argument is ignored.
            std::snprintf(name, sizeof name, n ? "Brindle MIDI-%02d" : "Brindle MIDI", n);
            // A null result means that no client has this name. Otherwise the string belongs to
            // the caller and is released with jack_free, as is the port list below.
            char* uuid = jack_get_uuid_for_client_name(client, name);
            if (!uuid) continue;
            jack_free(uuid);
            int ports = 0;
            // The pattern is anchored and ends in a colon, so "Brindle MIDI:" does not also count
            // the ports of "Brindle MIDI-01". The list is null when nothing matches, which leaves
            // the count at 0.
            if (const char** list = jack_get_ports(client, (std::string("^") + name + ":").c_str(), nullptr, 0)) {
                while (list[ports]) ++ports;
                jack_free(list);
            }
            clients[name] = ports;
        }
        return clients;
    }

    // A bridge client without ports that stays so for half a second, within `seconds`.
    std::string lastingPortlessClient(double seconds) const {
        // When each client was first seen without ports in its current unbroken stretch.
        std::map<std::string, std::chrono::steady_clock::time_point> since;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            const auto now = std::chrono::steady_clock::now();
            const auto clients = bridgeClients();
            // A client that has gone or gained ports loses its entry, so its time starts over.
            // Portless from 0.1 s to 0.3 s and again from 0.4 s, it would be reported at about 0.9
            // s, not at 0.6 s.
            for (auto it = since.begin(); it != since.end();)
                it = clients.count(it->first) && clients.at(it->first) == 0 ? std::next(it) : since.erase(it);
            for (const auto& [name, ports] : clients) {
                if (ports == 0 && !since.count(name)) since[name] = now;
                if (ports == 0 && now - since[name] >= std::chrono::milliseconds(500)) return name;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return {};
    }
};
}  // namespace

// On JACK every client is woken each cycle: the bridge opens one client for all its ports, and
// none while it has nothing to bridge.
TEST(RealtimeMIDIBridge, OnJACKOneClientCarriesAllPortsAndNoneStaysWithoutPorts) {
    // With a usable sequencer the bridge never turns to JACK, and there would be no client to
    // watch.
    if (access("/dev/snd/seq", R_OK | W_OK) == 0) GTEST_SKIP() << "the bridge uses the ALSA sequencer here";
    const char* jackServer = std::getenv("BRINDLE_JACK_SERVER");
    if (!jackServer || !*jackServer) GTEST_SKIP() << "no JACK server (BRINDLE_JACK_SERVER unset)";
    // The bridge finds the server by the project's own setting alone, as when the audio plays
    // through another backend and no audio client has chosen the server first.
    unsetenv("JACK_DEFAULT_SERVER");
    auto& server = MIDIServer::shared();
    server.setSystemBridgeEnabled(false);
    server.reset();
    const JackFixture watch("bridge-watch", false);
    ASSERT_NE(watch.client, nullptr);
    // Bridges of other processes may already have clients on this server; they are taken out of
    // the later lists by name.
    const auto others = watch.bridgeClients();
    {
        MIDISystemBridge bridge(server);
        bridge.start();
        // Two seconds take in the scan made by start() and at least one by the thread, so a client
        // opened by either and left without ports would show.
        EXPECT_EQ(watch.lastingPortlessClient(2.0), "");

        // Its output "keys" should become a source in the server and its input "synth" a
        // destination.
        JackFixture device("BridgeDevice", true);
        ASSERT_NE(device.client, nullptr);
        ASSERT_TRUE(waitFor([] { return sourceNamed("BridgeDevice:keys") != 0; }, 2.5));
        MIDIEndpointRef destination = 0;
        // Waited for separately, because the source can be seen before the same scan has published
        // the destination.
        ASSERT_TRUE(waitFor(
            [&] {
                for (ItemCount i = 0; i < MIDIGetNumberOfDestinations(); ++i) {
                    std::string name;
                    MIDIObjectGetStringProperty(MIDIGetDestination(i), kMIDIPropertyName, &name);
                    // JACK names are exactly client and port joined by a colon, so the whole name
                    // can be compared here.
                    if (name == "BridgeDevice:synth") destination = MIDIGetDestination(i);
                }
                return destination != 0;
            },
            2.5));
        // One new client, holding both ports.
        auto clients = watch.bridgeClients();
        for (const auto& [name, ports] : others) clients.erase(name);
        // An assertion that ends the test, since the next line reads the first entry of the map.
        // The 2 expected there is one port for "keys" and one for "synth".
        ASSERT_EQ(clients.size(), 1u);
        EXPECT_EQ(clients.begin()->second, 2);
        EXPECT_EQ(watch.lastingPortlessClient(1.0), "");

        // Both ways through it.
        MIDIClientRef client = 0;
        // This is the server's first client since the reset, and with the switch off it does not
        // start a second bridge, which would add a JACK client.
        ASSERT_EQ(MIDIClientCreateWithBlock("Test", &client, nullptr), noErr);
        std::atomic<int> heard{0};
        std::atomic<int> heardKey{0};
        MIDIPortRef in = 0, out = 0;
        ASSERT_EQ(MIDIInputPortCreateWithBlock(client, "In", &in,
                                               [&](const MIDIPacketList* list, void*) {
                                                   // An empty list has no first packet, so the count is
                                                   // tested before the data is read. data[1] is the key
                                                   // number of a note message.
                                                   if (list->numPackets && heard++ == 0) heardKey = list->packet[0].data[1];
                                               }),
                  noErr);
        ASSERT_EQ(MIDIOutputPortCreate(client, "Out", &out), noErr);
        ASSERT_EQ(MIDIPortConnectSource(in, sourceNamed("BridgeDevice:keys"), nullptr), noErr);
        // The device now plays in every cycle, so notes sent before the new connection carries
        // anything do no harm.
        device.sending = true;
        EXPECT_TRUE(waitFor([&] { return heard.load() > 0; }, 2.0));
        device.sending = false;
        EXPECT_EQ(heardKey.load(), 64);
        std::uint8_t storage[256];
        auto* list = reinterpret_cast<MIDIPacketList*>(storage);
        const std::uint8_t note[3] = {0x90, 67, 80};
        // MIDIPacketListInit empties the list and returns where the first packet goes. Time stamp
        // 0 means now, and 256 bytes are ample for one packet of three.
        MIDIPacketListAdd(list, sizeof storage, MIDIPacketListInit(list), 0, 3, note);
        ASSERT_EQ(MIDISend(out, destination, list), noErr);
        EXPECT_TRUE(waitFor([&] { return device.received.load() > 0; }, 2.0));
        // Key 67 differs from the 64 the device plays, so its own note coming back could not pass
        // for this one.
        EXPECT_EQ(device.firstKey.load(), 67);
        // Disposed while the counters its block refers to still exist. At the end of the scope the
        // device closes first and the bridge after it, in reverse order of declaration.
        MIDIClientDispose(client);
    }
    // With the bridge gone, so is its client.
    auto clients = watch.bridgeClients();
    for (const auto& [name, ports] : others) clients.erase(name);
    EXPECT_TRUE(clients.empty());
    server.reset();
    server.setSystemBridgeEnabled(true);
}
