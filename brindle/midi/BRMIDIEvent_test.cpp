/*
 * Pins down how bytes become events and meta events, and how both describe themselves. The first
 * cases go through the BRMIDIEvent constructor, the builders and the readers; the last ones call
 * BRMIDIMetaEvent::fromData directly with complete, overlong and cut input. The description
 * strings are compared exactly, trailing spaces included.
 */
#include "brindle/midi/BRMIDIEvent.hpp"

#include <gtest/gtest.h>

#include "brindle/midi/BRMIDIMetaEvent.hpp"
#include "brindle/midi/testing/MIDILogLines.hpp"

using Bytes = std::vector<std::uint8_t>;

TEST(BRMIDIEvent, BytesBecomeEvents) {
    struct Case {
        Bytes in;
        Bytes data;
        std::string description;
    };
    // The rows cover each way through the constructor that stores or drops bytes: channel statuses
    // with masking, system bytes kept whole even past 0xF7, and a data byte, an undefined system
    // byte and empty input that leave nothing.
    for (const auto& c : std::vector<Case>{
             {{0x93, 0x3C, 0xC8}, {0x93, 0x3C, 0x48}, "Note On channel 3 - [147, 60, 72]"},
             {{0x9F, 0x40}, {0x9F, 0x40}, "Note On channel 15 - [159, 64]"},
             {{0x3C, 0x40}, {}, "Unhandled event []"},
             {{0xF0, 0x7E, 0x7F, 0xF7, 0x90}, {0xF0, 0x7E, 0x7F, 0xF7, 0x90}, "SysEx Begin - [240, 126, 127, 247, 144]"},
             {{0xF8}, {0xF8}, "Timing Clock - [248]"},
             {{0xFF}, {0xFF}, "Unhandled event [255]"},
             {{0xF4, 0x01}, {}, "Unhandled event []"},
             {{0xB1, 0x07, 0x64}, {0xB1, 0x07, 0x64}, "Control Change channel 1 - [177, 7, 100]"},
             {{}, {}, "Unhandled event []"},
         }) {
        BRMIDIEvent event(c.in);
        EXPECT_EQ(event.data, c.data);
        EXPECT_EQ(event.description(), c.description);
    }
    BRMIDIEvent note({0x93, 0x3C, 0xC8});
    EXPECT_EQ(note.channel(), 3);
    EXPECT_EQ(note.noteNumber(), 0x3C);
    EXPECT_EQ(BRMIDIEvent({0x9F, 0x40}).noteNumber(), 0x40);
    // Polyphonic aftertouch also carries a note in its second byte, but noteNumber() answers for
    // Note On and Note Off alone.
    EXPECT_FALSE(BRMIDIEvent({0xA0, 0x40, 0x10}).noteNumber());
    EXPECT_EQ(BRMIDIEvent({0xF8}).command(), BRMIDISystemCommand::clock);
    EXPECT_FALSE(BRMIDIEvent({0xFF}).command());
    EXPECT_FALSE(BRMIDIEvent({0xFF}).status());
    EXPECT_EQ(BRMIDIEvent({0xE0, 0x00, 0x40}).pitchbendAmount(), 8192);
    // 127 + 128 * 127 = 16383, the largest 14-bit value.
    EXPECT_EQ(BRMIDIEvent({0xE0, 0x7F, 0x7F}).pitchbendAmount(), 16383);
    EXPECT_FALSE(BRMIDIEvent({0xE0, 0x00}).pitchbendAmount());
}

TEST(BRMIDIEvent, BuildersMaskDataAndChannel) {
    // Note 200 is 0xC8 and loses its top bit, giving 0x48, or 72.
    EXPECT_EQ(BRMIDIEvent::noteOn(200, 100, 2).data, (Bytes{0x92, 0x48, 0x64}));
    // Channel 16 doesn't fit in the status byte's four channel bits and wraps to 0, leaving 0x80.
    EXPECT_EQ(BRMIDIEvent::noteOff(60, 0, 16).data, (Bytes{0x80, 0x3C, 0x00}));
    EXPECT_EQ(BRMIDIEvent::programChange(5, 9).data, (Bytes{0xC9, 0x05}));
    EXPECT_EQ(BRMIDIEvent::controllerChange(7, 127, 0).data, (Bytes{0xB0, 0x07, 0x7F}));
    EXPECT_EQ(BRMIDIStatus(BRMIDIStatusType::noteOn, 15).byte, 0x9F);
    EXPECT_FALSE(BRMIDIStatus::fromByte(0xF8));
    EXPECT_EQ(BRMIDIStatus(BRMIDISystemCommand::clock).description(), "Command: Timing Clock");
    EXPECT_EQ(BRMIDIStatus::fromByte(0x90)->description(), "Note On channel 0");
    EXPECT_EQ(BRMIDIStatus(BRMIDISystemCommand::clock).length(), 0);
}

TEST(BRMIDIEvent, MetaTypeByteLogsAndGivesNothing) {
    OSLogCapture capture;
    // 0x58 is below 0x80, so it is no status, but it matches the time signature's type number and
    // takes the branch that just logs.
    EXPECT_TRUE(BRMIDIEvent({0x58, 0x04}).data.empty());
    EXPECT_EQ(loggedLines(capture), (std::vector<std::string>{"is meta event Time Signature"}));
}

TEST(BRMIDIEvent, InternalPacketsCutAt256) {
    BRMIDIEvent event;
    for (std::size_t size : {300u, 256u, 0u}) {
        event.data.assign(size, 1);
        auto pieces = event.internalPackets();
        // The division adds one piece even for exact multiples: sizes 300, 256 and 0 give 2, 2 and
        // 1 pieces, whose last ones hold 44, 0 and 0 bytes.
        ASSERT_EQ(pieces.size(), size / 256 + 1);
        EXPECT_EQ(pieces.back().size(), size % 256);
    }
}

TEST(BRMIDIMetaEvent, RecognisesAndDescribes) {
    // The declared length is 0, so the event ends after three bytes and the following 0x00 0x90
    // stay out of its data.
    auto end = BRMIDIMetaEvent::fromData(Bytes{0xFF, 0x2F, 0x00, 0x00, 0x90});
    ASSERT_TRUE(end);
    EXPECT_EQ(end->type, BRMIDIMetaEventType::endOfTrack);
    EXPECT_EQ(end->length, 0);
    EXPECT_EQ(end->data.size(), 3u);
    EXPECT_FALSE(BRMIDIMetaEvent::fromData(Bytes{0xFF, 0x60, 0x01, 0x00}));
    // Without a length byte there is no meta event, even though the type is known.
    EXPECT_FALSE(BRMIDIMetaEvent::fromData(Bytes{0xFF, 0x03}));

    Bytes text{0xFF, 0x01, 0x81, 0x00};
    // The length 0x81 0x00 reads as 1 * 128 + 0 = 128. Four leading bytes and 128 of payload make
    // 132, and the five extra bytes must be left off.
    text.resize(4 + 128 + 5, 0x41);
    auto long_ = BRMIDIMetaEvent::fromData(text);
    EXPECT_EQ(long_->length, 128);
    EXPECT_EQ(long_->data.size(), 132u);

    // Ten payload bytes are declared but four are there: length keeps the declared 10, while data
    // stops at the seven bytes given.
    auto cut = BRMIDIMetaEvent::fromData(Bytes{0xFF, 0x03, 0x0A, 0x41, 0x42, 0x43, 0x44});
    EXPECT_EQ(cut->length, 10);
    EXPECT_EQ(cut->data.size(), 7u);
    EXPECT_FALSE(cut->name());  // all seven bytes, 0xFF among them

    EXPECT_EQ(BRMIDIMetaEvent::fromData(Bytes{0xFF, 0x03, 0x05, 'P', 'i', 'a', 'n', 'o'})->description(),
              "Track Name 5 bytes long - Piano");
    EXPECT_EQ(BRMIDIMetaEvent::fromData(Bytes{0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20})->description(),
              "Set Tempo 3 bytes long ");
    // The payload spells text, yet it isn't shown, because description() adds the payload for the
    // name-like types and not for a text event.
    EXPECT_EQ(BRMIDIMetaEvent::fromData(Bytes{0xFF, 0x01, 0x02, 0x48, 0x69})->description(), "Text Event 2 bytes long ");
    EXPECT_EQ(BRMIDIEvent({0xFF, 0x03, 0x01, 0x41}).description(), "Track Name 1 bytes long - A - [255, 3, 1, 65]");
}
