#pragma once
// A packet list in storage of its own: built packet by packet, or copied from a delivered list so
// it can cross to the receive thread.
#include <cstdint>
#include <vector>

#include "platform/coremidi/CoreMIDI.hpp"

class MIDIPacketListBuffer {
public:
    // Room for `capacity` bytes of list, headers included.
    explicit MIDIPacketListBuffer(std::size_t capacity = 1024);
    static MIDIPacketListBuffer copyOf(const MIDIPacketList* list);

    // Appends one packet; false when it does not fit.
    bool add(MIDITimeStamp timeStamp, const std::vector<std::uint8_t>& bytes);
    bool add(MIDITimeStamp timeStamp, const std::uint8_t* bytes, std::size_t count);

    const MIDIPacketList* list() const { return reinterpret_cast<const MIDIPacketList*>(storage_.data()); }
    MIDIPacketList* list() { return reinterpret_cast<MIDIPacketList*>(storage_.data()); }
    std::size_t capacity() const { return capacity_; }

private:
    std::vector<std::uint32_t> storage_;  // whole words keep packets 4-byte aligned
    std::size_t capacity_;
    std::size_t currentOffset_ = 0;       // offset of the last packet added
};
