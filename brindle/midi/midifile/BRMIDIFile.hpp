#pragma once
// A Standard MIDI File in memory: its chunks in file order, and the views read from them.
//
// A file that cannot be read, does not start with a whole header chunk, or counts its time in
// SMPTE frames (which nothing here can play) throws an NSError and is logged. A flaw after the
// header keeps what was read before it and logs what was left out: a track whose body is damaged
// keeps its events up to the damage, a last chunk cut short keeps the events it holds, and stray
// bytes or a chunk without a type end the reading. Chunks of other types are passed over by their
// length. Track chunks count positions in the header's own ticks per beat.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "brindle/midi/BRMIDIControl.hpp"
#include "brindle/midi/midifile/BRMIDIFileTempoTrack.hpp"
#include "brindle/midi/midifile/BRMIDIFileTrack.hpp"
#include "brindle/midi/midifile/MIDIFileHeaderChunk.hpp"
#include "brindle/midi/midifile/MIDIFileTrackChunk.hpp"
#include "platform/foundation/URL.hpp"

using BRMIDIFileChunkValue = std::variant<MIDIFileHeaderChunk, MIDIFileTrackChunk>;

const BRMIDIFileChunk& asChunk(const BRMIDIFileChunkValue& chunk);

struct BRMIDIFile {
    std::string filename;
    std::vector<BRMIDIFileChunkValue> chunks;

    BRMIDIFile() = default;
    explicit BRMIDIFile(const URL& url);
    explicit BRMIDIFile(const std::string& path);

    // From the header chunk; 0 or none without one.
    std::int64_t format() const;
    std::int64_t numberOfTracks() const;
    std::uint16_t timeDivision() const;
    std::optional<MIDITimeFormat> timeFormat() const;
    std::optional<std::int64_t> ticksPerBeat() const;
    std::optional<std::int64_t> framesPerSecond() const;
    std::optional<std::int64_t> ticksPerFrame() const;

    // The track chunks after the leading header; empty when another chunk follows them.
    std::vector<MIDIFileTrackChunk> trackChunks() const;
    // The track chunks without the tempo track of a format 1 file.
    std::vector<BRMIDIFileTrack> tracks() const;
    // The first track chunk of a format 1 file, when it sets a tempo.
    std::optional<BRMIDIFileTempoTrack> tempoTrack() const;

private:
    const MIDIFileHeaderChunk* header() const;
    void read(const URL& url);
};
