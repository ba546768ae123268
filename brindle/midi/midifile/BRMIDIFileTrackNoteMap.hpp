#pragma once
// The notes of one track of a MIDI file, paired from note-ons and note-offs, for a piano-roll view.
//
// Times are positions in beats divided by 480, the unit the track view's zoom is made for. Notes
// pair per channel and note number, on every channel of the track. The map is a view of data: it
// creates a tempo listener and observes it, but registers nothing with the MIDI hub; a caller that
// wants the map to follow an external clock adds `tempoListener()` to the hub itself.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "brindle/midi/listeners/BRMIDIBeatObserver.hpp"
#include "brindle/midi/listeners/BRMIDITempoListener.hpp"
#include "brindle/midi/listeners/BRMIDITempoObserver.hpp"
#include "brindle/midi/midifile/BRMIDIFile.hpp"
#include "brindle/midi/midifile/BRMIDINoteDuration.hpp"

class BRMIDIFileTrackNoteMap : public BRMIDITempoObserver,
                               public BRMIDIBeatObserver,
                               public std::enable_shared_from_this<BRMIDIFileTrackNoteMap> {
public:
    static constexpr double kBeatsPerTimeUnit = 480;

    // An index past the last track takes the last, a negative one the first. A file without
    // tracks logs "No Tracks in the MIDI File" and gives a map without a track.
    static std::shared_ptr<BRMIDIFileTrackNoteMap> create(BRMIDIFile midiFile, std::int64_t trackNum);

    const std::optional<BRMIDIFileTrack>& midiTrack() const { return midiTrack_; }
    const std::optional<BRMIDIFile>& midiFile() const { return midiFile_; }
    std::optional<std::int64_t> trackNum() const { return trackNum_; }
    const std::shared_ptr<BRMIDITempoListener>& tempoListener() const { return tempoListener_; }

    // In the order the notes close; notes still open at the track's end are left out.
    std::vector<BRMIDINoteDuration> noteList() const;
    // The lowest and highest note; 0 without notes.
    std::int64_t loNote() const;
    std::int64_t hiNote() const;
    std::int64_t noteRange() const { return hiNote() - loNote() + 1; }
    double endOfTrack() const;
    // Beats per minute of the first Set Tempo event; 120 without one or for a tempo of 0.
    double currentTempo() const;

private:
    BRMIDIFileTrackNoteMap() = default;

    std::optional<BRMIDIFileTrack> midiTrack_;
    std::optional<BRMIDIFile> midiFile_;
    std::optional<std::int64_t> trackNum_;
    std::shared_ptr<BRMIDITempoListener> tempoListener_;
};
