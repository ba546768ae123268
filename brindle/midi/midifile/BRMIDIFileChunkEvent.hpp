#pragma once
// One event of a track chunk: its delta time followed by its bytes as the file has them (without
// the status byte when the event uses running status).
#include <cstdint>
#include <optional>
#include <vector>

#include "brindle/midi/BRMIDIControl.hpp"
#include "brindle/midi/BRMIDIStatus.hpp"

struct BRMIDIFileChunkEvent {
    std::vector<std::uint8_t> data;
    MIDITimeFormat timeFormat = MIDITimeFormat::ticksPerBeat;
    // Ticks per beat, from the file's header.
    std::int64_t timeDivision = 480;
    // The status in force, for an event written with running status.
    std::optional<BRMIDIStatus> runningStatus;
    // Ticks of all earlier events of the chunk.
    std::int64_t timeOffset = 0;

    // 0 for empty data.
    std::uint32_t deltaTime() const;
    // `data` without the delta time.
    std::vector<std::uint8_t> eventData() const;
    // Beats from the start of the track; 0 when the division is not positive.
    double positionInBeats() const;
    // The index in `data` of the byte that says what the event is: the meta type byte of a meta
    // event, else the status byte; none when there is none or it is an undefined system byte.
    std::optional<std::size_t> typeIndex() const;
    // The running status byte, when there is one, followed by `eventData`.
    std::vector<std::uint8_t> messageBytes() const;
};
