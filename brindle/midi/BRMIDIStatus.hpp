#pragma once
// A channel status byte and its kind.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "brindle/midi/BRMIDISystemCommand.hpp"

enum class BRMIDIStatusType : std::uint8_t {
    noteOff = 8,
    noteOn = 9,
    polyphonicAftertouch = 10,
    controllerChange = 11,
    programChange = 12,
    channelAftertouch = 13,
    pitchWheel = 14,
};

std::optional<BRMIDIStatusType> BRMIDIStatusTypeFromRaw(int raw);
// The kind of a status byte 0x80-0xEF.
std::optional<BRMIDIStatusType> BRMIDIStatusTypeFromByte(std::uint8_t byte);
// The whole message length, status included: 2 or 3.
int length(BRMIDIStatusType type);
std::string description(BRMIDIStatusType type);

struct BRMIDIStatus {
    std::uint8_t byte = 0;

    // Only for 0x80-0xEF.
    static std::optional<BRMIDIStatus> fromByte(std::uint8_t byte);
    // The channel is kept to its four bits, so a stray value cannot become another status.
    BRMIDIStatus(BRMIDIStatusType type, std::uint8_t channel);
    explicit BRMIDIStatus(BRMIDISystemCommand command) : byte(static_cast<std::uint8_t>(command)) {}

    std::optional<BRMIDIStatusType> type() const { return BRMIDIStatusTypeFromByte(byte); }
    std::uint8_t channel() const { return byte & 0x0F; }
    int length() const;
    std::vector<std::uint8_t> data() const { return {byte}; }
    std::string description() const;

    bool operator==(const BRMIDIStatus&) const = default;

private:
    explicit BRMIDIStatus(std::uint8_t raw) : byte(raw) {}
};
