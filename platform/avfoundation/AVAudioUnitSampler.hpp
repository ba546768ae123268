#pragma once
// The platform's sampler: a music-device unit ('aumu' 'samp' 'appl') as a node, with no inputs and
// one output bus (standard stereo at 44100 Hz until a connection sets its format). Decided here
// where the platform is left open:
// - `loadAudioFiles(at:)` reads every file whole before anything changes; a missing or
//   undecodable file throws the file's NSError (NSOSStatusErrorDomain, the audio-file code) and
//   the instrument loaded before stays. File i becomes a zone rooted at key 60 + i; a note plays the
//   zone whose root is nearest (the lower one on a tie), so a single file covers every key. An
//   empty list unloads the instrument.
// - A note-on plays its zone's sample once from the start, transposed by the note's distance from
//   the root (equal temperament) and converted from the file's rate to the output's, by linear
//   interpolation, at the gain velocity / 127. Mono samples sound on every output channel,
//   otherwise channel i plays on channel i. The voice ends at the sample's end, or 10 ms after a
//   note-off (or note-on with velocity 0) for that note and channel.
// - Every channel plays the one instrument. Controller 123 releases every voice, 120 silences
//   them at once; other messages (pitch bend, pressure, programs) are ignored.
// - 32 voices; a note past that takes over the voice that started first.
// - `reset()` silences every voice at the next render; the instrument stays loaded.
// Without an instrument the unit renders silence. Rendering neither allocates nor locks.
#include <vector>

#include "platform/avfoundation/AVAudioUnitMIDIInstrument.hpp"
#include "platform/foundation/URL.hpp"

class AVAudioUnitSampler : public AVAudioUnitMIDIInstrument {
public:
    AVAudioUnitSampler();
    std::string description() const override { return describe("AVAudioUnitSampler"); }

    // Throws NSError; may wait for the end of the render cycle in progress.
    void loadAudioFiles(const std::vector<URL>& urls);
    void reset() override;

    class Unit;

private:
    Unit* unit_;
};
