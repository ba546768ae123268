// Real-time: a system MIDI port that the test opens while the bridge runs (on the ALSA sequencer
// when there is one, else on the JACK server named by BRINDLE_JACK_SERVER, which scripts/test
// starts) is published within two seconds, plays into the server, and is retired when it closes.
#include "platform/coremidi/MIDISystemBridge.hpp"

#include <gtest/gtest.h>
#include <RtMidi.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audiotoolbox/CoreAudioTypes.hpp"
#include "platform/coremidi/CoreMIDI.hpp"
#include "platform/coremidi/MIDIServer.hpp"

namespace {
bool waitFor(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

MIDIEndpointRef sourceNamed(const std::string& part) {
    for (ItemCount i = 0; i < MIDIGetNumberOfSources(); ++i) {
        std::string name;
        MIDIObjectGetStringProperty(MIDIGetSource(i), kMIDIPropertyName, &name);
        if (name.find(part) != std::string::npos) return MIDIGetSource(i);
    }
    return 0;
}
}  // namespace

TEST(RealtimeMIDIBridge, PortsPluggedInWhileRunningPlayAndUnpluggedOnesAreRetired) {
    RtMidi::Api api;
    if (access("/dev/snd/seq", R_OK | W_OK) == 0) {
        api = RtMidi::LINUX_ALSA;
    } else {
        const char* server = std::getenv("BRINDLE_JACK_SERVER");
        if (!server || !*server) GTEST_SKIP() << "no ALSA sequencer and no JACK server (BRINDLE_JACK_SERVER unset)";
        setenv("JACK_DEFAULT_SERVER", server, 1);
        api = RtMidi::UNIX_JACK;
    }
    auto& server = MIDIServer::shared();
    server.setSystemBridgeEnabled(false);  // only the bridge of this test
    server.reset();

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
        MIDISystemBridge bridge(server);
        bridge.start();
        const std::size_t before = bridge.publishedCount();
        EXPECT_EQ(sourceNamed("BridgeTest"), 0u);

        auto keyboard = std::make_unique<RtMidiOut>(api, "BridgeTest");
        keyboard->openVirtualPort("Keys");
        const auto plugged = std::chrono::steady_clock::now();
        ASSERT_TRUE(waitFor([] { return sourceNamed("BridgeTest") != 0; }, 2.5)) << "the new port was not published";
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - plugged).count(), 2.0);
        server.flush();
        EXPECT_GT(setupChanges.load(), 0);
        EXPECT_EQ(bridge.publishedCount(), before + 1);

        ASSERT_EQ(MIDIPortConnectSource(port, sourceNamed("BridgeTest"), nullptr), noErr);
        // A JACK port passes MIDI from the next cycle on; send until one arrives.
        const std::vector<unsigned char> note{0x90, 60, 100};
        EXPECT_TRUE(waitFor(
            [&] {
                keyboard->sendMessage(&note);
                std::lock_guard lock(mutex);
                return !received.empty();
            },
            2.0));
        {
            std::lock_guard lock(mutex);
            ASSERT_FALSE(received.empty());
            EXPECT_EQ(received.front(), (std::vector<std::uint8_t>{0x90, 60, 100}));
        }

        keyboard.reset();  // unplugged
        EXPECT_TRUE(waitFor([] { return sourceNamed("BridgeTest") == 0; }, 2.5)) << "the vanished port stayed";
        EXPECT_EQ(bridge.publishedCount(), before);
    }
    // The bridge has gone with all it published.
    EXPECT_EQ(MIDIGetNumberOfSources(), 0u);
    MIDIClientDispose(client);
    server.reset();
    server.setSystemBridgeEnabled(true);
}
