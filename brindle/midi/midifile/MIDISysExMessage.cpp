/*
 * Copies one system-exclusive event out of bytes that may run on past it.
 */
#include "brindle/midi/midifile/MIDISysExMessage.hpp"

#include <algorithm>

#include "brindle/midi/MIDIVariableLengthQuantity.hpp"

std::optional<MIDISysExMessage> MIDISysExMessage::fromBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 3 || bytes[0] != 0xF0) return std::nullopt;
    auto [sizeBytes, size] = MIDIVariableLengthQuantity::read(bytes.subspan(1));
    // F0 03 and three data bytes make 1 + 1 + 3 = 5. With fewer bytes present `data` shrinks,
    // while `length` keeps the declared 3.
    std::size_t total = std::min<std::size_t>(1 + static_cast<std::size_t>(sizeBytes) + size, bytes.size());
    return MIDISysExMessage{{bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(total)}, size};
}

std::string MIDISysExMessage::description() const {
    return "MIDI SysEx message " + std::to_string(length) + " bytes long";
}
