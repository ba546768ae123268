#pragma once
// The tempo track of a format 1 file: its first track chunk, with the tempo of its first Set
// Tempo event.
#include <optional>

#include "brindle/midi/midifile/BRMIDIFileTrack.hpp"

struct BRMIDIFileTempoTrack {
    BRMIDIFileTrack track;
    std::vector<std::uint8_t> tempoData;  // the Set Tempo event's bytes

    // None when the chunk holds no Set Tempo event.
    static std::optional<BRMIDIFileTempoTrack> fromTrackChunk(const MIDIFileTrackChunk& trackChunk);

    std::vector<BRMIDIEvent> events() const { return track.events(); }
    std::vector<BRMIDIMetaEvent> metaEvents() const { return track.metaEvents(); }
    double length() const { return track.length(); }
    std::optional<std::string> name() const { return track.name(); }

    // Beats per minute, cut to four decimals; 120 when the event holds no tempo or a tempo of 0.
    float tempo() const;
};
