/*
 * Turns MIDI bytes into text and numbers. The functions keep no state and work on the bytes passed
 * in; those that can reject their input return an empty optional, and the text conversion relies
 * on the UTF-8 check at the end.
 */
#include "brindle/midi/MIDIHelper.hpp"

#include <cstdio>

std::string hex(std::uint8_t byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

std::string hexDigits(std::span<const std::uint8_t> bytes) {
    std::string text;
    char digits[4];
    for (std::uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", byte);
        text += digits;
    }
    return text;
}

// Each step moves the value up one byte and adds the next: 07 A1 20 gives 0x07, 0x07A1, then
// 0x07A120, which is 500000.
std::optional<std::int64_t> bigEndianValue(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (std::uint8_t byte : bytes) {
        // Tested before the shift, so the result stays below 2^63 and the final cast cannot turn
        // negative. Leading zero bytes do not count towards the limit.
        if (value > (static_cast<std::uint64_t>(INT64_MAX) >> 8)) return std::nullopt;
        value = value << 8 | byte;
    }
    return static_cast<std::int64_t>(value);
}

std::uint32_t MIDIHelper::convertTo32Bit(std::uint8_t msb, std::uint8_t data1, std::uint8_t data2, std::uint8_t lsb) {
    return std::uint32_t{msb} << 24 | std::uint32_t{data1} << 16 | std::uint32_t{data2} << 8 | lsb;
}

std::uint16_t MIDIHelper::convertTo16Bit(std::uint8_t msb, std::uint8_t lsb) {
    return static_cast<std::uint16_t>(msb << 8 | lsb);
}

std::string MIDIHelper::convertToString(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (std::uint8_t byte : bytes) text += std::to_string(byte);
    return text;
}

std::optional<std::string> MIDIHelper::convertToASCII(std::span<const std::uint8_t> bytes) {
    if (!isValidUTF8(bytes)) return std::nullopt;
    return std::string(bytes.begin(), bytes.end());
}

bool isValidUTF8(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::uint8_t lead = bytes[i];
        std::size_t extra;
        std::uint32_t code;
        if (lead < 0x80) { ++i; continue; }
        // Leads 0xC0 and 0xC1 could only start overlong forms and 0x80 to 0xBF are continuation
        // bytes, so they fall through to the rejection.
        if (lead >= 0xC2 && lead <= 0xDF) { extra = 1; code = lead & 0x1F; }
        else if (lead >= 0xE0 && lead <= 0xEF) { extra = 2; code = lead & 0x0F; }
        else if (lead >= 0xF0 && lead <= 0xF4) { extra = 3; code = lead & 0x07; }
        else return false;
        // The last byte needed is at i + extra; E2 82 needs index 2 but has size 2, so it is
        // refused before any read past the end.
        if (i + extra >= bytes.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            std::uint8_t next = bytes[i + k];
            if ((next & 0xC0) != 0x80) return false;
            code = code << 6 | (next & 0x3F);
        }
        // Two-byte overlong forms need no test here, because the lead range has excluded them.
        if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}
