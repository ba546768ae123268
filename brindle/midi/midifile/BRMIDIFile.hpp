#pragma once
// A Standard MIDI File in memory: its chunks in file order, and the views read from them.
//
// Reading checks the whole file: it must start with a header chunk, every chunk must fit in the
// file, and every track body must parse to its end. A file that cannot be read, or is damaged or
// cut short, throws an NSError (and is logged); chunks of other types are passed over by their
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
