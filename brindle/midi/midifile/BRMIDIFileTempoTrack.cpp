/*
 * Finds the first Set Tempo event of a track chunk and turns its last three bytes into beats per
 * minute.
 */
#include "brindle/midi/midifile/BRMIDIFileTempoTrack.hpp"

#include <algorithm>
#include <cmath>

#include "brindle/midi/MIDIHelper.hpp"

std::optional<BRMIDIFileTempoTrack> BRMIDIFileTempoTrack::fromTrackChunk(const MIDIFileTrackChunk& trackChunk) {
    BRMIDIFileTrack track{trackChunk};
    for (auto& meta : track.metaEvents()) {
        // metaEvents() returned its own vector, so moving the track away leaves `meta` intact.
        if (meta.type == BRMIDIMetaEventType::setTempo) return BRMIDIFileTempoTrack{std::move(track), std::move(meta.data)};
    }
    return std::nullopt;
}

float BRMIDIFileTempoTrack::tempo() const {
    const std::size_t count = std::min<std::size_t>(3, tempoData.size());
    // FF 51 03 07 A1 20 ends in 07 A1 20, which is 500000 microseconds or 120 beats per minute.
    auto micros = bigEndianValue(std::span(tempoData).last(count));
    // A tempo of 0 microseconds per beat would be an infinite tempo.
    if (!micros || *micros == 0) return 120;
    float bpm = 60'000'000.0f / static_cast<float>(*micros);
    return static_cast<float>(std::trunc(static_cast<double>(bpm) * 10'000) * 0.0001);
}
