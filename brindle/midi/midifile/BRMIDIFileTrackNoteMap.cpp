/*
 * Builds a view of one track and pairs its note-ons with note-offs. create() copies the chosen
 * track out of the file, then hooks the map to its tempo listener. Notes are not stored:
 * noteList() pairs them afresh on each call, and the note range and track end are worked out from
 * that list.
 */
#include "brindle/midi/midifile/BRMIDIFileTrackNoteMap.hpp"

#include <algorithm>
#include <map>

#include "brindle/internals/BRLog.hpp"

std::shared_ptr<BRMIDIFileTrackNoteMap> BRMIDIFileTrackNoteMap::create(BRMIDIFile midiFile, std::int64_t trackNum) {
    // The constructor is private, which rules out make_shared. The map must be owned by a
    // shared_ptr before it is handed over as an observer below.
    std::shared_ptr<BRMIDIFileTrackNoteMap> map(new BRMIDIFileTrackNoteMap());
    map->tempoListener_ = BRMIDITempoListener::create(0.98, 1);
    // Taken before the file is moved into the map.
    auto tracks = midiFile.tracks();
    map->midiFile_ = std::move(midiFile);
    if (tracks.empty()) {
        BRLog("No Tracks in the MIDI File");
    } else {
        // The clamp needs at least one track, or its upper bound of -1 would lie below the lower
        // one. With two tracks, 5 becomes 1.
        auto index = std::clamp<std::int64_t>(trackNum, 0, static_cast<std::int64_t>(tracks.size()) - 1);
        map->trackNum_ = index;
        map->midiTrack_ = std::move(tracks[static_cast<std::size_t>(index)]);
    }
    if (map->tempoListener_->clockListener) map->tempoListener_->clockListener->addObserver(map);
    map->tempoListener_->addObserver(map);
    return map;
}

std::vector<BRMIDINoteDuration> BRMIDIFileTrackNoteMap::noteList() const {
    std::vector<BRMIDINoteDuration> notes;
    if (!midiTrack_ || !midiFile_->ticksPerBeat()) return notes;
    std::map<std::pair<std::uint8_t, std::uint8_t>, double> open;  // (channel, note) → start
    for (const auto& event : midiTrack_->channelEvents()) {
        if (event.data.size() < 2) continue;
        const std::uint8_t status = event.data[0];
        const std::uint8_t note = event.data[1];
        const bool isOn = (status >> 4) == 0x9 && (event.data.size() < 3 || event.data[2] != 0);
        // A note-on with velocity 0 closes a note like a note-off: 90 3C 00 ends what 90 3C 64
        // began.
        const bool isOff = (status >> 4) == 0x8 || ((status >> 4) == 0x9 && !isOn);
        const double time = event.positionInBeats.value_or(0) / kBeatsPerTimeUnit;
        const std::pair key{static_cast<std::uint8_t>(status & 0x0F), note};
        if (isOn) {
            // A second note-on for a key still open replaces its start, so the earlier one gives
            // no note.
            open[key] = time;
        } else if (isOff) {
            if (auto it = open.find(key); it != open.end()) {
                notes.emplace_back(it->second, time, note);
                // Erased so that a repeated note-off finds nothing and adds no second note.
                open.erase(it);
            }
        }
    }
    return notes;
}

std::int64_t BRMIDIFileTrackNoteMap::loNote() const {
    auto notes = noteList();
    if (notes.empty()) return 0;
    return std::min_element(notes.begin(), notes.end(), [](auto& a, auto& b) { return a.noteNum < b.noteNum; })->noteNum;
}

std::int64_t BRMIDIFileTrackNoteMap::hiNote() const {
    auto notes = noteList();
    if (notes.empty()) return 0;
    return std::max_element(notes.begin(), notes.end(), [](auto& a, auto& b) { return a.noteNum < b.noteNum; })->noteNum;
}

double BRMIDIFileTrackNoteMap::endOfTrack() const {
    if (!midiTrack_ || !midiFile_->ticksPerBeat()) return 0;
    auto notes = noteList();
    for (const auto& chunkEvent : midiTrack_->chunk.chunkEvents()) {
        auto meta = BRMIDIMetaEvent::fromData(chunkEvent.messageBytes());
        if (meta && meta->type == BRMIDIMetaEventType::endOfTrack) {
            return chunkEvent.positionInBeats() / kBeatsPerTimeUnit;
        }
        if (!notes.empty()) return notes.back().noteEndTime;
    }
    return 0;
}

double BRMIDIFileTrackNoteMap::currentTempo() const {
    std::vector<BRMIDIMetaEvent> metas;
    // The file's tempo track goes first; the chosen track's own meta events count only when there
    // is none.
    if (auto tempoTrack = midiFile_->tempoTrack()) {
        metas = tempoTrack->metaEvents();
    } else if (midiTrack_) {
        metas = midiTrack_->metaEvents();
    }
    for (const auto& meta : metas) {
        // The data starts at the 0xFF byte, so the type is at 1 and the three tempo bytes are at 3
        // to 5; 07 05 00 gives 460032 microseconds.
        if (meta.data.size() <= 5 || meta.data[1] != 0x51) continue;
        const auto micros = std::uint32_t{meta.data[3]} << 16 | std::uint32_t{meta.data[4]} << 8 | meta.data[5];
        // A tempo of 0 microseconds per beat would be an infinite tempo.
        if (micros == 0) return 120;
        return 60'000'000.0 / micros;
    }
    return 120;
}
