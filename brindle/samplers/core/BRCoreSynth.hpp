#pragma once
#include "brindle/samplers/core/ChunkGrid.hpp"

#include <cstdint>
#include <memory>

struct CoreSynthData;

// The polyphonic synth engine: 32 voices over three band-limited wave stacks, a fixed 5 Hz
// vibrato, a sustain pedal, and stealing by event age when every voice is busy.
class BRCoreSynth {
public:
    static constexpr int voiceCount = 32;
    static constexpr unsigned chunkSize = 16;

    BRCoreSynth();
    ~BRCoreSynth();
    BRCoreSynth(const BRCoreSynth&) = delete;
    BRCoreSynth& operator=(const BRCoreSynth&) = delete;

    void init(double sampleRate);
    void deinit() {}

    // A velocity of 0 is a note-off.
    void playNote(unsigned noteNumber, unsigned velocity, float frequency);
    void stopNote(unsigned noteNumber, bool immediate);
    void sustainPedal(bool down);
    // Adds into outBuffers[0] and outBuffers[1], in 16-frame chunks on the engine's own grid
    // (ChunkGrid); with a source, the settings are read afresh for every chunk.
    void render(unsigned channelCount, unsigned sampleCount, float** outBuffers,
                BrindleCore::ChunkSource* source = nullptr);

    void setAmpAttackDurationSeconds(float seconds);
    float getAmpAttackDurationSeconds();
    void setAmpDecayDurationSeconds(float seconds);
    float getAmpDecayDurationSeconds();
    void setAmpSustainFraction(float fraction);
    float getAmpSustainFraction();
    void setAmpReleaseDurationSeconds(float seconds);
    float getAmpReleaseDurationSeconds();
    void setFilterAttackDurationSeconds(float seconds);
    float getFilterAttackDurationSeconds();
    void setFilterDecayDurationSeconds(float seconds);
    float getFilterDecayDurationSeconds();
    void setFilterSustainFraction(float fraction);
    float getFilterSustainFraction();
    void setFilterReleaseDurationSeconds(float seconds);
    float getFilterReleaseDurationSeconds();

    float masterVolume = 1.0f;
    float pitchBend = 0.0f;     // semitones
    float vibratoDepth = 0.0f;  // semitones
    float filterCutoff = 4.0f;  // multiple of the note frequency
    float filterStrength = 20.0f;
    float filterResonance = 1.0f;  // linear damping

    // For tests: the note a voice holds, or -1.
    int voiceNoteNumber(int voice) const;

private:
    // `frames` of a chunk that has `length` frames left.
    void renderPiece(unsigned frames, unsigned length, float* left, float* right);
    void updateAmpEnvelopes();
    void updateFilterEnvelopes();

    uint32_t eventCounter_ = 0;
    std::unique_ptr<CoreSynthData> data_;
};
