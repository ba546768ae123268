#pragma once
// A system-exclusive event of a MIDI-file track: 0xF0, its size as a variable-length number, and
// that many bytes.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct MIDISysExMessage {
    std::vector<std::uint8_t> data;  // 0xF0 first
    std::int64_t length = 0;         // the size the message declares

    // From the bytes at the event's status on (more may follow); none for fewer than three bytes
    // or a first byte other than 0xF0. `data` is cut short where the bytes end.
    static std::optional<MIDISysExMessage> fromBytes(std::span<const std::uint8_t> bytes);

    // "MIDI SysEx message 3 bytes long"
    std::string description() const;
};
