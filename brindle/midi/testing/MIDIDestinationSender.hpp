#pragma once
// Sends packet lists to a destination from a client of its own, and waits until the receive
// thread has delivered them.
#include <cstdint>
#include <vector>

#include "platform/coremidi/CoreMIDI.hpp"

class MIDIDestinationSender {
public:
    MIDIDestinationSender();
    ~MIDIDestinationSender();
    // One packet per entry.
    void send(MIDIEndpointRef destination, const std::vector<std::vector<std::uint8_t>>& packets) const;

private:
    MIDIClientRef client_ = 0;
    MIDIPortRef port_ = 0;
};
