#pragma once
// Turns the packets of one input into events. Each input (port, virtual destination, instrument)
// has a decoder of its own, so a system-exclusive message is gathered across that input's packets
// only. Gathering is bounded: a message longer than `kMaxSysExLength` bytes, its start and end
// bytes counted, is dropped, and a status byte other than a real-time byte ends an unterminated
// message. Real-time bytes inside a system-exclusive message come out as events of their own.
//
// Within a packet there is no running status: a data byte where a status is expected ends the
// packet's events, and so does a message cut off by the packet's end.
#include <cstdint>
#include <functional>
#include <vector>

#include "brindle/midi/BRMIDIEvent.hpp"
#include "platform/coremidi/CoreMIDI.hpp"

class BRMIDIPacketDecoder {
public:
    static constexpr std::size_t kMaxSysExLength = 65536;

    // The packet's events in order. Channel and system-common messages carry offset 0; real-time
    // and system-exclusive events carry the packet's time stamp.
    std::vector<BRMIDIEvent> events(const MIDIPacket& packet);

    bool isReceivingSysEx() const { return receivingSysEx_; }
    const std::vector<std::uint8_t>& incomingSysEx() const { return incomingSysEx_; }
    void startReceivingSysEx(std::vector<std::uint8_t> bytes);
    void stopReceivingSysEx();

    // Calls `visit` with each packet of the list, in order.
    static void forEachPacket(const MIDIPacketList* list, const std::function<void(const MIDIPacket&)>& visit);

private:
    void abandonSysEx(const char* reason);

    bool receivingSysEx_ = false;
    std::vector<std::uint8_t> incomingSysEx_;
};
