// A Standard MIDI File loaded into a music sequence, every track walked, and the sequence exported.
#include <cstdint>
#include <vector>

#include "platform/audiotoolbox/MusicSequence.hpp"
#include "platform/testing/FuzzInput.hpp"

// Runs one input through load, iteration, tempo map and export. Returning -1 tells libFuzzer not
// to keep an oversized input in its corpus. The sequence is made and disposed on each run, so
// nothing carries over to the next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxFuzzInput) return -1;
    MusicSequence sequence = nullptr;
    if (NewMusicSequence(&sequence) != noErr) return 0;
    if (MusicSequenceFileLoadData(sequence, std::vector<std::uint8_t>(data, data + size), kMusicSequenceFile_MIDIType,
                                  0) == noErr) {
        UInt32 count = 0;
        MusicSequenceGetTrackCount(sequence, &count);
        for (UInt32 i = 0; i < count; ++i) {
            MusicTrack track = nullptr;
            MusicEventIterator it = nullptr;
            if (MusicSequenceGetIndTrack(sequence, i, &track) != noErr || NewMusicEventIterator(track, &it) != noErr)
                continue;
            bool has = false;
            // Ends when the iterator has stepped past the last event; an empty track skips the
            // loop.
            while (MusicEventIteratorHasCurrentEvent(it, &has) == noErr && has) {
                MusicEventIteratorGetEventInfo(it, nullptr, nullptr, nullptr, nullptr);
                MusicEventIteratorNextEvent(it);
            }
            DisposeMusicEventIterator(it);
        }
        Float64 seconds = 0;
        // Asks for a time at beat 1000, so the answer has to go through whatever tempo events the
        // input supplied.
        MusicSequenceGetSecondsForBeats(sequence, 1000, &seconds);
        std::vector<std::uint8_t> exported;
        // Exports only what the loader accepted, at 480 ticks whatever division the input had.
        MusicSequenceFileCreateData(sequence, kMusicSequenceFile_MIDIType, kMusicSequenceFileFlags_EraseFile, 480,
                                    &exported);
    }
    DisposeMusicSequence(sequence);
    return 0;
}
