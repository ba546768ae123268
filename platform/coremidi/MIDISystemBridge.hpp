#pragma once
// Publishes the system's MIDI ports (the ALSA sequencer through RtMidi, else
// JACK through MIDIJackPorts) as external
// sources and destinations of the in-process server: what a system port receives is injected as
// packet lists stamped with host time, and what is sent to a published destination goes out of
// that port. Without a sequencer or a running JACK server the bridge publishes nothing and the
// server works on its own.
// Decided here:
// - Hot-plug: `start` publishes the ports present, then a thread of the bridge looks at the
//   system's ports again every second, publishes the new ones and retires the vanished ones (their
//   endpoint leaves the server; a destination's pending sends go nowhere). Each change reaches the
//   server's clients as kMIDIMsgSetupChanged. A system service that appears later is picked up.
// - A port is known by its system name; ports of clients named "Brindle MIDI" (every bridge's own
//   connections, in this process or another) are never published, so no bridge feeds itself.
#include <cstddef>
#include <memory>

class MIDIServer;

class MIDISystemBridge {
public:
    explicit MIDISystemBridge(MIDIServer& server);
    // Stops the rescans and closes every port, retiring their endpoints.
    ~MIDISystemBridge();
    MIDISystemBridge(const MIDISystemBridge&) = delete;
    MIDISystemBridge& operator=(const MIDISystemBridge&) = delete;

    void start();
    // The system ports published now (inputs and outputs).
    std::size_t publishedCount() const;
    // Looks at the system's ports now, as the thread does every second.
    void rescan();

    // Whether a system MIDI service is there to bridge to.
    static bool systemAvailable();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
