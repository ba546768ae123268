// A Standard MIDI File read, and every view of it taken: tracks, tempo, the first track's notes.
#include <cstdint>

#include "brindle/midi/midifile/BRMIDIFile.hpp"
#include "brindle/midi/midifile/BRMIDIFileTrackNoteMap.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/testing/FuzzInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // libFuzzer keeps an input out of its corpus when the target returns -1.
    if (size > kMaxFuzzInput) return -1;
    OSLogCapture quiet;
    // The reader takes a path, so the bytes go through a file.
    const std::string path = writeFuzzInput("input.mid", data, size);
    // An NSError is an accepted answer to unreadable bytes. Any other exception leaves this
    // function and counts as a crash.
    try {
        BRMIDIFile file(path);
        file.format();
        file.timeFormat();
        file.ticksPerBeat();
        file.framesPerSecond();
        file.ticksPerFrame();
        if (auto tempo = file.tempoTrack()) tempo->tempo();
        const auto tracks = file.tracks();
        for (const auto& track : tracks) {
            track.channelEvents();
            track.metaEvents();
            track.length();
            track.name();
        }
        // The note map gets its own copy of the file, and its pairing of notes runs only when
        // there is a track to pair.
        if (!tracks.empty()) BRMIDIFileTrackNoteMap::create(file, 0)->noteList();
    } catch (const NSError&) {
    }
    return 0;
}
