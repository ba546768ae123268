#pragma once
// An "MTrk" chunk and the events of its body.
//
// Events are read with every read checked against the body's end. Meta events (0xFF type length)
// and system-exclusive events (0xF0 or 0xF7, then a length) are taken whole by their declared
// length, known types or not, and end running status. A byte that starts no event while no
// running status is in force, or a status byte among a channel message's data bytes, stops the
// parse.
#include <optional>
#include <string>

#include "brindle/midi/BRMIDIControl.hpp"
#include "brindle/midi/midifile/BRMIDIFileChunk.hpp"
#include "brindle/midi/midifile/BRMIDIFileChunkEvent.hpp"

class MIDIFileTrackChunk : public BRMIDIFileChunk {
public:
    static constexpr std::int64_t kDefaultTicksPerBeat = 480;

    // None unless the bytes start with a whole track chunk. A file gives its chunks the time
    // format and division of its header.
    static std::optional<MIDIFileTrackChunk> fromData(std::span<const std::uint8_t> bytes,
                                                      MIDITimeFormat timeFormat = MIDITimeFormat::ticksPerBeat,
                                                      std::int64_t timeDivision = kDefaultTicksPerBeat);

    const std::vector<std::uint8_t>& rawData() const override { return rawData_; }
    MIDITimeFormat timeFormat() const { return timeFormat_; }
    std::int64_t timeDivision() const { return timeDivision_; }

    // The events in file order. A damaged body gives the events before the damage and logs what
    // stopped the parse.
    std::vector<BRMIDIFileChunkEvent> chunkEvents() const;
    // The same, with the damage handed back instead of logged; `problem` stays empty for a sound
    // body.
    std::vector<BRMIDIFileChunkEvent> chunkEvents(std::string& problem) const;

private:
    MIDIFileTrackChunk(std::vector<std::uint8_t> raw, MIDITimeFormat format, std::int64_t division)
        : rawData_(std::move(raw)), timeFormat_(format), timeDivision_(division) {}

    std::vector<std::uint8_t> rawData_;
    MIDITimeFormat timeFormat_;
    std::int64_t timeDivision_;
};
