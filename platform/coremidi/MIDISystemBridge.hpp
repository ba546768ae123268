#pragma once
// Publishes the system's MIDI ports (ALSA sequencer, else JACK, through RtMidi) as external
// sources and destinations of the in-process server: what a system port receives is injected as
// packet lists stamped with host time, and what is sent to a published destination goes out of
// that port. Ports are looked up once, when the bridge starts. Without a sequencer or a running
// JACK server the bridge publishes nothing and the server works on its own.
#include <cstddef>
#include <memory>

class MIDIServer;

class MIDISystemBridge {
public:
    explicit MIDISystemBridge(MIDIServer& server);
    ~MIDISystemBridge();
    MIDISystemBridge(const MIDISystemBridge&) = delete;
    MIDISystemBridge& operator=(const MIDISystemBridge&) = delete;

    void start();
    // The system ports published so far (inputs and outputs).
    std::size_t publishedCount() const;

    // Whether a system MIDI service is there to bridge to.
    static bool systemAvailable();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
