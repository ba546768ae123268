#include "brindle/midi/BRMIDIPacketDecoder.hpp"

#include <gtest/gtest.h>

#include "platform/coremidi/MIDIPacketListBuffer.hpp"

using Bytes = std::vector<std::uint8_t>;

namespace {
std::vector<BRMIDIEvent> decode(BRMIDIPacketDecoder& decoder, MIDITimeStamp stamp, const Bytes& bytes) {
    MIDIPacketListBuffer buffer(bytes.size() + 64);
    buffer.add(stamp, bytes);
    return decoder.events(buffer.list()->packet[0]);
}

std::vector<Bytes> dataOf(const std::vector<BRMIDIEvent>& events) {
    std::vector<Bytes> result;
    for (const auto& e : events) result.push_back(e.data);
    return result;
}
}  // namespace

TEST(BRMIDIPacketDecoder, SplitsAPacketIntoItsMessages) {
    struct Case {
        Bytes packet;
        std::vector<Bytes> events;
        std::vector<MIDITimeStamp> offsets;
    };
    for (const auto& c : std::vector<Case>{
             {{0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00}, {{0x90, 0x3C, 0x64}, {0x80, 0x3C, 0x00}}, {1000, 1000}},
             {{0x90, 0x3C, 0x64, 0x3E, 0x64}, {{0x90, 0x3C, 0x64}}, {1000}},  // no running status
             {{0xC2, 0x05, 0xB2, 0x07, 0x64}, {{0xC2, 0x05}, {0xB2, 0x07, 0x64}}, {1000, 1000}},
             {{0xF8}, {{0xF8}}, {1000}},
             {{0x90, 0x3C, 0x64, 0xF8}, {{0x90, 0x3C, 0x64}, {0xF8}}, {1000, 1000}},
             {{0xF3, 0x05, 0xF2, 0x01, 0x02}, {{0xF3, 0x05}, {0xF2, 0x01, 0x02}}, {1000, 1000}},
             {{0xF7}, {}, {}},
             {{0x90, 0x3C}, {}, {}},  // cut off by the packet's end
             {{0xF0, 0x7E, 0xF7, 0xC0, 0x01}, {{0xF0, 0x7E, 0xF7}, {0xC0, 0x01}}, {1000, 1000}},
             // Real-time bytes may stand anywhere, also inside a message.
             {{0x90, 0xF8, 0x3C, 0x64}, {{0xF8}, {0x90, 0x3C, 0x64}}, {1000, 1000}},
             {{0xB0, 0x40, 0xFE, 0x7F, 0x80, 0x3C, 0xFA, 0xFC, 0x00},
              {{0xFE}, {0xB0, 0x40, 0x7F}, {0xFA}, {0xFC}, {0x80, 0x3C, 0x00}},
              {1000, 1000, 1000, 1000, 1000}},
             {{0x90, 0x3C, 0xC0, 0x05}, {{0xC0, 0x05}}, {1000}},  // a new status cancels the message
         }) {
        BRMIDIPacketDecoder decoder;
        auto events = decode(decoder, 1000, c.packet);
        EXPECT_EQ(dataOf(events), c.events);
        for (std::size_t i = 0; i < events.size() && i < c.offsets.size(); ++i) EXPECT_EQ(events[i].offset, c.offsets[i]);
        EXPECT_FALSE(decoder.isReceivingSysEx());
    }
}

TEST(BRMIDIPacketDecoder, GathersSysExAcrossPacketsOfOneInput) {
    BRMIDIPacketDecoder decoder;
    EXPECT_TRUE(decode(decoder, 1, {0xF0, 0x43, 0x10}).empty());
    EXPECT_TRUE(decoder.isReceivingSysEx());
    // Another input, and events built meanwhile, are not touched by this one's gathering.
    BRMIDIPacketDecoder other;
    EXPECT_EQ(dataOf(decode(other, 5, {0x90, 0x3C, 0x64})), (std::vector<Bytes>{{0x90, 0x3C, 0x64}}));
    EXPECT_EQ(BRMIDIEvent::noteOn(60, 100, 0).data, (Bytes{0x90, 0x3C, 0x64}));
    // A clock inside the message comes out on its own.
    EXPECT_EQ(dataOf(decode(decoder, 2, {0x4C, 0xF8, 0x00})), (std::vector<Bytes>{{0xF8}}));
    auto done = decode(decoder, 3, {0x00, 0x7E, 0xF7});
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].data, (Bytes{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0xF7}));
    EXPECT_EQ(done[0].offset, 3u);
    EXPECT_FALSE(decoder.isReceivingSysEx());
}

TEST(BRMIDIPacketDecoder, AnUnendedSysExDoesNotSwallowLaterInput) {
    BRMIDIPacketDecoder decoder;
    decode(decoder, 1, {0xF0, 0x01, 0x02});
    // The next status byte ends the broken message; the note gets through.
    EXPECT_EQ(dataOf(decode(decoder, 2, {0x03, 0x90, 0x3C, 0x64})), (std::vector<Bytes>{{0x90, 0x3C, 0x64}}));
    EXPECT_FALSE(decoder.isReceivingSysEx());

}

TEST(BRMIDIPacketDecoder, TheSysExLimitCountsTheWholeMessage) {
    constexpr std::size_t limit = BRMIDIPacketDecoder::kMaxSysExLength;
    static_assert(limit == 65536);
    struct Case {
        std::size_t length;  // start and end bytes included
        bool delivered;
    };
    for (const auto& c : std::vector<Case>{{limit - 1, true}, {limit, true}, {limit + 1, false}, {limit + 2, false}}) {
        SCOPED_TRACE(c.length);
        BRMIDIPacketDecoder decoder;
        Bytes message(c.length, 0x11);
        message.front() = 0xF0;
        message.back() = 0xF7;
        // Packets carry at most 65535 bytes, so the message comes in pieces; the end alone in the last.
        std::vector<BRMIDIEvent> events;
        for (std::size_t from = 0; from < c.length - 1; from += 1000) {
            Bytes piece(message.begin() + from, message.begin() + std::min(from + 1000, c.length - 1));
            for (auto& e : decode(decoder, 4, piece)) events.push_back(e);
        }
        for (auto& e : decode(decoder, 5, {0xF7})) events.push_back(e);
        if (c.delivered) {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].data, message);
        } else {
            EXPECT_TRUE(events.empty());
        }
        EXPECT_FALSE(decoder.isReceivingSysEx());
        EXPECT_LT(decoder.incomingSysEx().size(), limit + 1);  // memory stays bounded
        // The rest of a dropped message is not taken for anything, and later input gets through.
        EXPECT_TRUE(decode(decoder, 6, {0x11, 0xF7}).empty());
        EXPECT_EQ(dataOf(decode(decoder, 7, {0x80, 0x3C, 0x00})), (std::vector<Bytes>{{0x80, 0x3C, 0x00}}));
    }
}

TEST(BRMIDIPacketDecoder, WalksEveryPacketOfAList) {
    MIDIPacketListBuffer buffer;
    buffer.add(10, {0xF8});
    buffer.add(20, {0x90, 0x3C, 0x64, 0x80});
    buffer.add(30, {0xF3, 0x05, 0x40});
    auto first = BRMIDIEvent::midiEventsFrom(buffer.list());
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].data, (Bytes{0xF8}));
    EXPECT_EQ(first[1].data, (Bytes{0x90, 0x3C, 0x64}));
    EXPECT_EQ(first[1].offset, 20u);
    EXPECT_EQ(first[2].data, (Bytes{0xF3, 0x05}));
    MIDIPacketListBuffer program;
    program.add(0, {0xC0, 0x05, 0x40});
    EXPECT_EQ(BRMIDIEvent::fromPacket(program.list()->packet[0]).data, (Bytes{0xC0, 0x05, 0x40}));
}

TEST(BRMIDIEvent, DecodesBluetoothMIDI) {
    struct Case {
        Bytes in;
        std::vector<Bytes> events;
    };
    for (const auto& c : std::vector<Case>{
             {{0x80, 0x80, 0x90, 0x3C, 0x64}, {{0x90, 0x3C, 0x64}}},
             {{0x80, 0x80, 0x90, 0x3C, 0x64, 0x3E, 0x64}, {{0x90, 0x3C, 0x64}, {0x90, 0x3E, 0x64}}},
             {{0x80, 0x80, 0x90, 0x3C}, {}},
             {{0x80, 0x00, 0x90, 0x3C, 0x64}, {}},
             {{0x80, 0x80}, {}},
             // Two-byte messages end by their own length; the next time stamp is not taken in.
             {{0x80, 0x80, 0xC0, 0x05, 0x81, 0x90, 0x3C, 0x64}, {{0xC0, 0x05}, {0x90, 0x3C, 0x64}}},
             {{0x80, 0x80, 0xD1, 0x30, 0x31}, {{0xD1, 0x30}, {0xD1, 0x31}}},
             // A system-exclusive message whose end follows its time stamp.
             {{0x80, 0x80, 0xF0, 0x01, 0x02, 0x85, 0xF7}, {{0xF0, 0x01, 0x02, 0xF7}}},
             {{0x80, 0x80, 0xF8, 0x81, 0xFA}, {{0xF8}, {0xFA}}},
         }) {
        EXPECT_EQ(dataOf(BRMIDIEvent::generateFrom(c.in)), c.events);
    }
}
