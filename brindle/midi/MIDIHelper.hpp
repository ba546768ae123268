#pragma once
// Byte and byte-array helpers, and the conversions of `MIDIHelper`.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

using MIDIByte = std::uint8_t;
using MIDIBytes = std::vector<std::uint8_t>;

// The high and low nibble of a byte.
inline std::uint8_t highBit(std::uint8_t byte) { return (byte >> 4) & 0x0F; }
inline std::uint8_t lowBit(std::uint8_t byte) { return byte & 0x0F; }
// "0x" and two upper-case hexadecimal digits.
std::string hex(std::uint8_t byte);
// Every byte as two upper-case hexadecimal digits, without separator.
std::string hexDigits(std::span<const std::uint8_t> bytes);
// The bytes as one big-endian number; none when empty or past a signed 64-bit value.
std::optional<std::int64_t> bigEndianValue(std::span<const std::uint8_t> bytes);

class MIDIHelper {
public:
    static std::uint32_t convertTo32Bit(std::uint8_t msb, std::uint8_t data1, std::uint8_t data2, std::uint8_t lsb);
    static std::uint16_t convertTo16Bit(std::uint8_t msb, std::uint8_t lsb);
    // Each byte in decimal, without separator.
    static std::string convertToString(std::span<const std::uint8_t> bytes);
    // The bytes as UTF-8 text; none when they are not valid UTF-8.
    static std::optional<std::string> convertToASCII(std::span<const std::uint8_t> bytes);
};

// Whether the bytes are valid UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool isValidUTF8(std::span<const std::uint8_t> bytes);
