/*
 * Pins down the byte layout of packet lists, the exact limit at which adding is refused, and
 * copying of packets longer than the nominal 256 bytes.
 */
#include "platform/coremidi/CoreMIDI.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/coremidi/MIDIPacketListBuffer.hpp"

TEST(MIDIPacketList, LayoutFollowsThePlatformRules) {
    MIDIPacketListBuffer buffer(64);
    ASSERT_TRUE(buffer.add(1000, {0x90, 0x3C, 0x64}));
    ASSERT_TRUE(buffer.add(2000, {0xF8}));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer.list());
    EXPECT_EQ(buffer.list()->numPackets, 2u);
    // First packet at 4: time stamp, length, data; the next at (4 + 10 + 3) rounded up to 20.
    EXPECT_EQ(bytes[14], 0x90);
    const MIDIPacket* second = MIDIPacketNext(&buffer.list()->packet[0]);
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(second) - bytes, 20);
    // The braces make a copy: the macro binds references, which a field of a packed struct may not
    // allow.
    EXPECT_EQ(MIDITimeStamp{second->timeStamp}, 2000u);
    EXPECT_EQ(int{second->length}, 1);
    // The second packet starts at 20 and takes 10 + 1 bytes; its end is not padded.
    EXPECT_EQ(MIDIPacketListSize(buffer.list()), 31u);
}

TEST(MIDIPacketList, AddRefusesWhatDoesNotFit) {
    std::vector<std::uint8_t> message(259, 0x01);
    // 272 is 4 + 10 + 258, so 258 bytes fill the storage and 259 are one too many.
    alignas(4) std::uint8_t storage[272];
    auto* list = reinterpret_cast<MIDIPacketList*>(storage);
    MIDIPacket* packet = MIDIPacketListInit(list);
    EXPECT_EQ(MIDIPacketListAdd(list, sizeof storage, packet, 0, 259, message.data()), nullptr);
    EXPECT_EQ(list->numPackets, 0u);
    EXPECT_NE(MIDIPacketListAdd(list, sizeof storage, packet, 0, 258, message.data()), nullptr);
    EXPECT_EQ(list->numPackets, 1u);
    // A one-packet list of n bytes needs exactly 14 + n.
    MIDIPacketListBuffer exact(14 + 3);
    EXPECT_TRUE(exact.add(0, {1, 2, 3}));
    // The list is full at 17 bytes, and a second packet would start at 20.
    EXPECT_FALSE(exact.add(0, {4}));
}

TEST(MIDIPacketList, CopyKeepsEveryPacket) {
    MIDIPacketListBuffer buffer(600);
    // 300 bytes run past the declared array, so a copy made by struct size would lose the tail and
    // the packet after it.
    std::vector<std::uint8_t> big(300, 0x11);
    big.front() = 0xF0;
    big.back() = 0xF7;
    ASSERT_TRUE(buffer.add(5, big));
    ASSERT_TRUE(buffer.add(6, {0xFA}));
    auto copy = MIDIPacketListBuffer::copyOf(buffer.list());
    ASSERT_EQ(copy.list()->numPackets, 2u);
    EXPECT_EQ(int{copy.list()->packet[0].length}, 300);
    EXPECT_EQ(MIDIPacketNext(&copy.list()->packet[0])->data[0], 0xFA);
    EXPECT_EQ(MIDIPacketListSize(copy.list()), MIDIPacketListSize(buffer.list()));
}
