#pragma once
// One variable-length number of the MIDI file format: seven bits a byte, most significant group
// first, bit 7 set on every byte but the last. Bits shifted out above bit 31 are lost.
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

struct MIDIVariableLengthQuantity {
    std::vector<std::uint8_t> data;                  // the bytes of the number
    std::pair<int, std::uint32_t> vlqResult{0, 0};   // byte count, value

    // None for an empty input.
    static std::optional<MIDIVariableLengthQuantity> fromBytes(std::span<const std::uint8_t> bytes);
    // The byte count and value at the start of the bytes; (0, 0) for none.
    static std::pair<int, std::uint32_t> read(std::span<const std::uint8_t> bytes);

    int length() const { return vlqResult.first; }
    std::uint32_t quantity() const { return vlqResult.second; }
};
