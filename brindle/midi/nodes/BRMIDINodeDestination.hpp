#pragma once
// The virtual destinations of a MIDI-playable node. Each packet list that reaches one is decoded
// (system-exclusive data gathered per destination) and its events handed to the node, on the MIDI
// receive thread, while the node is alive: the handler holds the node only for the length of one
// delivery, so a destination never keeps its node alive, and the destinations go with the node.
// A node is reached only while a std::shared_ptr holds it.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "brindle/midi/BRMIDIEvent.hpp"
#include "platform/coremidi/CoreMIDI.hpp"

class BROutput;

class BRMIDINodeDestination {
public:
    using Handler = std::function<void(BROutput& node, const BRMIDIEvent& event)>;

    BRMIDINodeDestination(BROutput* node, Handler handler);
    ~BRMIDINodeDestination();
    BRMIDINodeDestination(const BRMIDINodeDestination&) = delete;
    BRMIDINodeDestination& operator=(const BRMIDINodeDestination&) = delete;

    // One more destination on the client, its reference stored through `endpoint`.
    OSStatus create(MIDIClientRef client, const std::string& name, MIDIEndpointRef* endpoint);

private:
    struct Target {
        std::mutex mutex;
        BROutput* node = nullptr;
        Handler handler;
    };
    std::shared_ptr<Target> target_;
    std::vector<MIDIEndpointRef> endpoints_;
};
