#pragma once
// The system messages 0xF0-0xFF the framework knows.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class BRMIDISystemCommand : std::uint8_t {
    sysEx = 0xF0,
    timeCodeQuarterFrame = 0xF1,
    songPosition = 0xF2,
    songSelect = 0xF3,
    tuneRequest = 0xF6,
    sysExEnd = 0xF7,
    clock = 0xF8,
    start = 0xFA,
    continue_ = 0xFB,
    stop = 0xFC,
    activeSensing = 0xFE,
    sysReset = 0xFF,
};

// None for 0xF4, 0xF5, 0xF9, 0xFD and every byte below 0xF0.
std::optional<BRMIDISystemCommand> BRMIDISystemCommandFromRaw(int byte);
std::string description(BRMIDISystemCommand command);
inline std::vector<std::uint8_t> data(BRMIDISystemCommand command) { return {static_cast<std::uint8_t>(command)}; }

// Declared for users; nothing in the framework produces or reads it.
enum class BRMIDISystemCommandType { systemRealtime, systemCommon, systemExclusive };
