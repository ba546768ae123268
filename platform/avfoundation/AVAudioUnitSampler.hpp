#pragma once
// The platform's sampler: a music-device unit ('aumu' 'samp' 'appl') as a node, with no inputs and
// one output bus (standard stereo at 44100 Hz until a connection sets its format). Decided here
// where the platform is left open:
// - Loading reads every file whole before anything changes; a missing or undecodable file throws
//   the file's NSError (NSOSStatusErrorDomain, the audio-file code) and the instrument loaded
//   before stays and keeps playing.
// - `loadAudioFiles(at:)`: file i becomes a zone rooted at key 60 + i; a note plays the zone whose
//   root is nearest (the lower one on a tie), so a single file covers every key. An empty list
//   unloads the instrument.
// - `loadPreset` takes a preset dictionary in the sampler's property-list layout: "file-references"
//   maps "Sample:<n>" to a path; each layer of "Instrument"/"Layers" holds "Zones" with "min key",
//   "max key", "root key", "waveform" (a sample number), "loop enabled" and optional "coarse tune"
//   (semitones), "fine tune" (cents), "gain" (dB) and "pan" (−100…100); the layer's envelope with
//   ID 0 gives the attack (stage 1) and release (stage 5) times; "trigger mode" 11 makes its notes
//   play to their end and ignore note-off and the sustain pedal. A note plays every zone whose key
//   range holds it. A looping zone loops the whole sample for as long as its voice sounds. A dictionary
//   that is not in this layout throws NSError (NSCocoaErrorDomain, NSPropertyListReadCorruptError).
// - The class-info property (`kAudioUnitProperty_ClassInfo`) sets a preset dictionary as
//   `loadPreset` does and gives back the dictionary of the last preset loaded (by the property,
//   `loadPreset` or `loadInstrument`); after `loadAudioFiles`, or before any preset, the unit's
//   plain state.
// - A note-on plays its zone's sample from the start, transposed by the note's distance from the
//   root (equal temperament) and converted from the file's rate to the output's, by linear
//   interpolation, at the gain velocity / 127. Mono samples sound on every output channel,
//   otherwise channel i plays on channel i. Released voices fade out over the zone's release time
//   (at least 10 ms for files; at least 1 ms for presets).
// - Parameters: `masterGain` in dB (0), `stereoPan` −100…100 (0; a balance: −100 silences the
//   right channel, the centre leaves both at full level) and `globalTuning` in cents (0). They
//   reach sounding voices at the next render.
// - Pitch bend bends its channel's voices by ±2 semitones (8192 is the centre); controller 64
//   at 64 or more holds the channel's released notes until it drops; 123 releases every voice, 120
//   silences them at once; other messages (pressure, programs) are ignored.
// - 32 voices; a note past that takes over the voice that started first.
// - `reset()` silences every voice at the next render and centres pitch bend and the pedal; the
//   instrument stays loaded.
// Without an instrument the unit renders silence. Rendering neither allocates nor locks.
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/avfoundation/AVAudioUnitMIDIInstrument.hpp"
#include "platform/foundation/URL.hpp"

class AVAudioUnitSampler : public AVAudioUnitMIDIInstrument {
public:
    AVAudioUnitSampler();
    std::string description() const override { return describe("AVAudioUnitSampler"); }

    // Throw NSError; may wait for the end of the render cycle in progress.
    void loadAudioFiles(const std::vector<URL>& urls);
    void loadPreset(const nlohmann::json& preset);
    // An XML property-list preset file; relative sample paths are taken from its folder. Any other
    // format (SoundFont banks, EXS24 instruments) throws NSError (NSOSStatusErrorDomain,
    // kAudioUnitErr_InvalidFile); damaged preset text throws as `loadPreset` does.
    void loadInstrument(const URL& url);
    // Playing SoundFont banks is not built yet: throws NSError (NSOSStatusErrorDomain,
    // kAudioUnitErr_InvalidFile) after reading the file, and the instrument before stays.
    virtual void loadSoundBankInstrument(const URL& url, std::uint8_t program, std::uint8_t bankMSB,
                                         std::uint8_t bankLSB);
    void reset() override;

    float masterGain() const;
    void setMasterGain(float decibels);
    float stereoPan() const;
    void setStereoPan(float pan);
    float globalTuning() const;
    void setGlobalTuning(float cents);

    class Unit;

private:
    Unit* unit_;
};
