/*
 * Sorts a track chunk's events into playable events and meta events, and reads the track's length
 * and name from them. Nothing is kept between calls: each view asks the chunk for its events
 * again, and channelEvents() and length() build on the lists of the other views.
 */
#include "brindle/midi/midifile/BRMIDIFileTrack.hpp"

std::vector<BRMIDIEvent> BRMIDIFileTrack::events() const {
    std::vector<BRMIDIEvent> result;
    for (const auto& chunkEvent : chunk.chunkEvents()) {
        if (auto event = BRMIDIEvent::fromChunkEvent(chunkEvent)) result.push_back(std::move(*event));
    }
    return result;
}

std::vector<BRMIDIEvent> BRMIDIFileTrack::channelEvents() const {
    auto result = events();
    // Only 0x80 to 0xEF carry a channel, so SysEx and 0xF7 escapes are dropped here.
    std::erase_if(result, [](const BRMIDIEvent& e) { return e.data.empty() || e.data[0] < 0x80 || e.data[0] > 0xEF; });
    return result;
}

std::vector<BRMIDIMetaEvent> BRMIDIFileTrack::metaEvents() const {
    std::vector<BRMIDIMetaEvent> result;
    for (const auto& chunkEvent : chunk.chunkEvents()) {
        auto meta = BRMIDIMetaEvent::fromData(chunkEvent.messageBytes());
        if (!meta) continue;
        if (chunk.timeFormat() == MIDITimeFormat::ticksPerBeat) meta->positionInBeats = chunkEvent.positionInBeats();
        result.push_back(std::move(*meta));
    }
    return result;
}

double BRMIDIFileTrack::length() const {
    auto metas = metaEvents();
    if (metas.empty()) return 0;
    // This relies on file order: the last meta event is also the latest one, as deltas are never
    // negative.
    return metas.back().positionInBeats.value_or(0);
}

std::optional<std::string> BRMIDIFileTrack::name() const {
    for (const auto& chunkEvent : chunk.chunkEvents()) {
        auto index = chunkEvent.typeIndex();
        // A running-status event has no type byte of its own.
        if (chunkEvent.runningStatus || !index || chunkEvent.data[*index] != 0x03) continue;
        auto meta = BRMIDIMetaEvent::fromData(chunkEvent.eventData());
        // An unreadable first name ends the search; a later Track Name event is not tried.
        if (!meta) return std::nullopt;
        return meta->name();
    }
    return std::nullopt;
}
