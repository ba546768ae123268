/*
 * Decodes one number from the front of a byte sequence and keeps just the bytes it used.
 */
#include "brindle/midi/MIDIVariableLengthQuantity.hpp"

std::optional<MIDIVariableLengthQuantity> MIDIVariableLengthQuantity::fromBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return std::nullopt;
    MIDIVariableLengthQuantity quantity;
    quantity.vlqResult = read(bytes);
    // The count lies between 1 and the input size, so the copied range stays inside the input.
    quantity.data.assign(bytes.begin(), bytes.begin() + quantity.vlqResult.first);
    return quantity;
}

std::pair<int, std::uint32_t> MIDIVariableLengthQuantity::read(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return {0, 0};
    std::uint32_t value = bytes[0] & 0x7F;
    std::size_t i = 0;
    // The size test ends a number whose last byte still has bit 7 set.
    while ((bytes[i] & 0x80) && i + 1 < bytes.size()) {
        ++i;
        value = (value << 7) + (bytes[i] & 0x7F);
    }
    return {static_cast<int>(i + 1), value};
}
