#pragma once
// The in-process MIDI server behind CoreMIDI.hpp. It keeps clients, ports and endpoints and runs
// one receive thread on which every read block, destination block and client notification is
// called, in the order the packets arrived.
//
// Endpoints come from three places: virtual endpoints that clients create, the system's MIDI
// ports published by the bridge (MIDISystemBridge.hpp, started with the first client unless it is
// switched off), and external endpoints that a test adds here. A test injects packet lists into
// an external source as if a device had sent them, and an external destination hands what is sent
// to it to the test's sink, on the sending thread.
#include <functional>
#include <string>

#include "platform/coremidi/CoreMIDI.hpp"

class MIDIServer {
public:
    using Sink = std::function<void(const MIDIPacketList* list)>;

    static MIDIServer& shared();

    // An external source or destination, as a driver would publish it. A unique identifier of 0
    // gets a fresh one.
    MIDIEndpointRef addSource(const std::string& name, MIDIUniqueID uniqueID = 0);
    MIDIEndpointRef addDestination(const std::string& name, Sink sink, MIDIUniqueID uniqueID = 0);
    void removeEndpoint(MIDIEndpointRef endpoint);
    // Delivers a list from an external source to every input port connected to it.
    OSStatus inject(MIDIEndpointRef source, const MIDIPacketList* list);

    // Waits until the receive thread has handled everything queued so far (returns at once when
    // called on the receive thread).
    void flush();
    bool isReceiveThread() const;

    // Whether the first client starts the bridge to the system's MIDI ports (on by default).
    void setSystemBridgeEnabled(bool enabled);
    // Disposes every object and waits for the receive thread; for tests.
    void reset();
    // Keeps a client (not its ports or endpoints) through `reset()`: for a client that lives as
    // long as the process, such as the shared hub's.
    void keepThroughReset(MIDIClientRef client);

    MIDIServer(const MIDIServer&) = delete;
    MIDIServer& operator=(const MIDIServer&) = delete;

    struct Impl;

private:
    MIDIServer();
    // The one server lives as long as the process.
    ~MIDIServer() = delete;
    Impl* impl_;
    friend Impl& midiServerImpl();
};
