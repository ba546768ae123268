#pragma once
// The system bridge's ports on a JACK server: one JACK client for all of them, open only while it
// has a port (a client without ports would still be woken every cycle). A rescan with nothing
// bridged opens the client just long enough to list the server's MIDI ports.
// Each system MIDI output gets an input port of ours connected to it, published as a source; each
// system MIDI input gets an output port, published as a destination. The process callback only
// copies events between the ports and lock-free rings: a thread of its own injects what arrived
// into the server, so delivery (which allocates and locks) never holds up the server's cycle.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class MIDIServer;

class MIDIJackPorts {
public:
    // `ours` tells the ports of our own clients, which are never bridged.
    MIDIJackPorts(MIDIServer& server, std::string clientName, std::function<bool(const std::string&)> ours);
    // Retires every published endpoint and closes the client.
    ~MIDIJackPorts();
    MIDIJackPorts(const MIDIJackPorts&) = delete;
    MIDIJackPorts& operator=(const MIDIJackPorts&) = delete;

    // Publishes the server's new MIDI ports and retires the vanished ones, or all of them when the
    // server is not running (probing for one with libjack prints errors); not thread-safe.
    void rescan(bool serverRunning);
    std::size_t publishedCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
