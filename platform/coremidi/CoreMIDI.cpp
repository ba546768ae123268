/*
 * Builds and walks packet lists in place, in memory the caller provides; nothing is allocated.
 * Positions are found by walking from packet to packet, since packets vary in length.
 */
#include "platform/coremidi/CoreMIDI.hpp"

#include <cstring>

namespace {
template <class P>
P* nextPacket(P* packet) {
    // Counted from `data` by `length`, not by the size of the struct, whose array is only nominal.
    // The address itself is rounded, so the list must start on a 4-byte boundary.
    auto address = reinterpret_cast<std::uintptr_t>(packet->data) + packet->length;
    return reinterpret_cast<P*>((address + 3) & ~std::uintptr_t{3});
}
}  // namespace

const MIDIPacket* MIDIPacketNext(const MIDIPacket* packet) { return nextPacket(packet); }
MIDIPacket* MIDIPacketNext(MIDIPacket* packet) { return nextPacket(packet); }

MIDIPacket* MIDIPacketListInit(MIDIPacketList* list) {
    list->numPackets = 0;
    return &list->packet[0];
}

MIDIPacket* MIDIPacketListAdd(MIDIPacketList* list, ByteCount listSize, MIDIPacket* current,
                              MIDITimeStamp time, ByteCount nData, const Byte* data) {
    // The packet's length field has 16 bits.
    if (!list || !current || nData > 0xFFFF) return nullptr;
    MIDIPacket* packet = list->numPackets == 0 ? &list->packet[0] : MIDIPacketNext(current);
    auto base = reinterpret_cast<std::uintptr_t>(list);
    auto start = reinterpret_cast<std::uintptr_t>(packet);
    // Checked before anything is written, so a refused packet leaves the list as it was.
    if (start < base || start - base + kMIDIPacketHeaderSize + nData > listSize) return nullptr;
    packet->timeStamp = time;
    packet->length = static_cast<std::uint16_t>(nData);
    if (nData) std::memcpy(packet->data, data, nData);
    ++list->numPackets;
    return packet;
}

std::size_t MIDIPacketListSize(const MIDIPacketList* list) {
    if (!list) return 0;
    if (list->numPackets == 0) return kMIDIPacketListHeaderSize;
    const MIDIPacket* packet = &list->packet[0];
    // Stops on the last packet, whose end is not rounded up.
    for (std::uint32_t i = 1; i < list->numPackets; ++i) packet = MIDIPacketNext(packet);
    auto end = reinterpret_cast<std::uintptr_t>(packet->data) + packet->length;
    return end - reinterpret_cast<std::uintptr_t>(list);
}
