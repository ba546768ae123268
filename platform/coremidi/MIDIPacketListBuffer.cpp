/*
 * Packs MIDI packets into a block of words that the buffer owns, either appended one at a time or
 * cloned from another list at that list's own size.
 */
#include "platform/coremidi/MIDIPacketListBuffer.hpp"

#include <cstring>

// Rounds up to whole words but keeps the byte limit: 1022 gives (1022 + 3) / 4 = 256 words, while
// `capacity_` stays 1022.
MIDIPacketListBuffer::MIDIPacketListBuffer(std::size_t capacity)
    : storage_((std::max(capacity, kMIDIPacketListHeaderSize) + 3) / 4, 0),
      capacity_(std::max(capacity, kMIDIPacketListHeaderSize)) {
    MIDIPacketListInit(list());
}

MIDIPacketListBuffer MIDIPacketListBuffer::copyOf(const MIDIPacketList* source) {
    std::size_t size = MIDIPacketListSize(source);
    MIDIPacketListBuffer copy(size);
    if (source) std::memcpy(copy.storage_.data(), source, size);
    // Packets vary in length, so the last is reached only by walking: three packets take two
    // steps.
    if (copy.list()->numPackets > 0) {
        const MIDIPacket* last = &copy.list()->packet[0];
        for (std::uint32_t i = 1; i < copy.list()->numPackets; ++i) last = MIDIPacketNext(last);
        copy.currentOffset_ = reinterpret_cast<const std::uint8_t*>(last) -
                              reinterpret_cast<const std::uint8_t*>(copy.storage_.data());
    }
    return copy;
}

bool MIDIPacketListBuffer::add(MIDITimeStamp timeStamp, const std::vector<std::uint8_t>& bytes) {
    return add(timeStamp, bytes.data(), bytes.size());
}

bool MIDIPacketListBuffer::add(MIDITimeStamp timeStamp, const std::uint8_t* bytes, std::size_t count) {
    auto* base = reinterpret_cast<std::uint8_t*>(storage_.data());
    // An offset, unlike a pointer, stays right when the buffer is copied or moved.
    auto* current = list()->numPackets == 0 ? &list()->packet[0] : reinterpret_cast<MIDIPacket*>(base + currentOffset_);
    MIDIPacket* added = MIDIPacketListAdd(list(), capacity_, current, timeStamp, count, bytes);
    if (!added) return false;
    currentOffset_ = reinterpret_cast<std::uint8_t*>(added) - base;
    return true;
}
