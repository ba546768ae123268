/*
 * Checks the raw-number lookups for controllers and time formats, the byte conversions, and the
 * variable-length number reader, with the weight on rejected and truncated input.
 */
#include "brindle/midi/MIDIHelper.hpp"

#include <gtest/gtest.h>

#include "brindle/midi/BRMIDIControl.hpp"
#include "brindle/midi/MIDIVariableLengthQuantity.hpp"

TEST(MIDIHelper, ControllerNumbersAndTimeFormats) {
    EXPECT_EQ(BRMIDIControlFromRaw(0), BRMIDIControl::cc0);
    EXPECT_EQ(BRMIDIControlFromRaw(64), BRMIDIControl::damperOnOff);
    EXPECT_EQ(BRMIDIControlFromRaw(123), BRMIDIControl::allNotesOff);
    EXPECT_EQ(BRMIDIControlFromRaw(45), BRMIDIControl::effectControl2Lsb);
    // Gaps between the known controllers must give no value, and so must 128 and -1, which lie
    // outside the seven-bit range.
    for (int missing : {36, 41, 46, 63, 68, 69, 84, 90, 102, 119, 128, -1}) {
        EXPECT_FALSE(BRMIDIControlFromRaw(missing)) << missing;
    }
    EXPECT_EQ(static_cast<int>(BRMIDIControl::omniModeOn), 125);
    EXPECT_EQ(MIDITimeFormatFromRaw(1), MIDITimeFormat::framesPerSecond);
    EXPECT_FALSE(MIDITimeFormatFromRaw(2));
}

TEST(MIDIHelper, ByteHelpers) {
    EXPECT_EQ(highBit(0x9A), 9);
    EXPECT_EQ(lowBit(0x9A), 10);
    EXPECT_EQ(hex(0x0A), "0x0A");
    EXPECT_EQ(hex(255), "0xFF");
    std::vector<std::uint8_t> tempo{0x07, 0xA1, 0x20};
    EXPECT_EQ(hexDigits(tempo), "07A120");
    EXPECT_EQ(bigEndianValue(tempo), 500000);
    EXPECT_EQ(bigEndianValue(std::vector<std::uint8_t>{0x00}), 0);
    EXPECT_FALSE(bigEndianValue(std::vector<std::uint8_t>{}));
    // Seven bytes of 0xFF already exceed the largest value that can take another shift, so the
    // eighth is refused.
    EXPECT_FALSE(bigEndianValue(std::vector<std::uint8_t>(8, 0xFF)));
    EXPECT_EQ(MIDIHelper::convertTo16Bit(0x12, 0x34), 0x1234);
    EXPECT_EQ(MIDIHelper::convertTo32Bit(1, 2, 3, 4), 0x01020304u);
    EXPECT_EQ(MIDIHelper::convertToString(std::vector<std::uint8_t>{1, 23}), "123");
    // 0xC3 announces one continuation byte, but 0x28 does not have the top bits 10.
    EXPECT_FALSE(MIDIHelper::convertToASCII(std::vector<std::uint8_t>{0xC3, 0x28}));
    EXPECT_EQ(MIDIHelper::convertToASCII(std::vector<std::uint8_t>{0xC3, 0xA9}), "\xC3\xA9");
    EXPECT_FALSE(MIDIHelper::convertToASCII(std::vector<std::uint8_t>{0xE2, 0x82}));  // cut short
}

TEST(MIDIHelper, VariableLengthQuantities) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        int count;
        std::uint32_t value;
    };
    // The first case is (1 << 7) + 0 = 128. The second stops at 0x7F, whose bit 7 is clear, and
    // ignores the 0x10. The third promises another byte that does not come, so it ends with what
    // was read. The last fills all 32 bits: 15 << 28 plus 0x0FFFFFFF.
    for (const auto& c : std::vector<Case>{{{0x81, 0x00}, 2, 128},
                                           {{0x7F, 0x10}, 1, 127},
                                           {{0x80}, 1, 0},
                                           {{0xFF, 0xFF, 0xFF, 0x7F}, 4, 0x0FFFFFFF},
                                           {{0x8F, 0xFF, 0xFF, 0xFF, 0x7F}, 5, 0xFFFFFFFF}}) {
        auto [count, value] = MIDIVariableLengthQuantity::read(c.bytes);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(value, c.value);
    }
    EXPECT_FALSE(MIDIVariableLengthQuantity::fromBytes(std::vector<std::uint8_t>{}));
    // The 0x55 follows a byte with bit 7 clear, so it belongs to whatever comes next and must not
    // be copied.
    auto quantity = MIDIVariableLengthQuantity::fromBytes(std::vector<std::uint8_t>{0x81, 0x00, 0x55});
    ASSERT_TRUE(quantity);
    EXPECT_EQ(quantity->data, (std::vector<std::uint8_t>{0x81, 0x00}));
    EXPECT_EQ(quantity->quantity(), 128u);
}
