#pragma once
#include "brindle/samplers/core/BRSampleDescriptor.hpp"
#include "brindle/samplers/core/ChunkGrid.hpp"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

struct MappedSample;
struct MappedSampleSet;
struct CoreSamplerData;

// The sampler's polyphonic engine: loaded samples, 128 key maps, 64 voices without stealing,
// mono, legato and glide, the sustain pedal, a global vibrato and chunked stereo rendering.
// Nothing in play, stop, sustainPedal or render allocates or locks.
class BRCoreSampler {
public:
    static constexpr int voiceCount = 64;
    static constexpr unsigned chunkSize = 16;
    static constexpr unsigned blockSize = 256;

    BRCoreSampler();
    ~BRCoreSampler();
    BRCoreSampler(const BRCoreSampler&) = delete;
    BRCoreSampler& operator=(const BRCoreSampler&) = delete;

    void init(double sampleRate);
    void deinit() {}

    // A new sample sounds only after the next key-map build.
    void loadSampleData(BRSampleDataDescriptor& descriptor);
    void unloadAllSamples();
    void setNoteFrequency(int noteNumber, float frequency);
    // Each key gets the samples whose root is nearest to it.
    void buildSimpleKeyMap();
    // Each key gets the samples whose key range holds it.
    void buildKeyMap();
    MappedSample* lookupSample(unsigned noteNumber, unsigned velocity);
    const std::array<float, 128>& keyFrequencies() const;
    // Render thread: puts a set built elsewhere in place of the one playing, stops the voices
    // that read samples the new set lacks, and hands the old set back for the caller to free
    // away from the render thread. Nothing is allocated or freed here.
    std::unique_ptr<MappedSampleSet> exchangeSampleSet(std::unique_ptr<MappedSampleSet> next);

    // A velocity of 0 is a note-off.
    void playNote(unsigned noteNumber, unsigned velocity, double semitoneAdjustment = 0.0);
    void stopNote(unsigned noteNumber, bool immediate);
    void sustainPedal(bool down);
    // Every held key goes up, as if released: with the pedal up every note releases, with it down
    // the notes sound on until the pedal lifts. The sampler stays ready for new notes.
    void allNotesOff();
    // Every voice stops at once, sustained ones included, and the held keys are forgotten; the
    // pedal keeps its position and the sampler stays ready for new notes.
    void allSoundOff();
    void stopAllVoices() { voicesMuted = true; }
    void restartVoices() { voicesMuted = false; }

    using ChunkSource = BrindleCore::ChunkSource;

    // Adds all voices into outBuffers[0] (left) and outBuffers[1] (right), in 16-frame chunks
    // on the engine's own grid (ChunkGrid). With a source, the settings are read afresh for every
    // chunk; each voice still renders its chunks in one pass.
    void render(unsigned channelCount, unsigned sampleCount, float** outBuffers, ChunkSource* source = nullptr);

    void setADSRAttackDurationSeconds(float seconds);
    float getADSRAttackDurationSeconds();
    void setADSRHoldDurationSeconds(float seconds);
    float getADSRHoldDurationSeconds();
    void setADSRDecayDurationSeconds(float seconds);
    float getADSRDecayDurationSeconds();
    void setADSRSustainFraction(float fraction);
    float getADSRSustainFraction();
    void setADSRReleaseHoldDurationSeconds(float seconds);
    float getADSRReleaseHoldDurationSeconds();
    void setADSRReleaseDurationSeconds(float seconds);
    float getADSRReleaseDurationSeconds();
    void setFilterAttackDurationSeconds(float seconds);
    float getFilterAttackDurationSeconds();
    void setFilterDecayDurationSeconds(float seconds);
    float getFilterDecayDurationSeconds();
    void setFilterSustainFraction(float fraction);
    float getFilterSustainFraction();
    void setFilterReleaseDurationSeconds(float seconds);
    float getFilterReleaseDurationSeconds();
    void setPitchAttackDurationSeconds(float seconds);
    float getPitchAttackDurationSeconds();
    void setPitchDecayDurationSeconds(float seconds);
    float getPitchDecayDurationSeconds();
    void setPitchSustainFraction(float fraction);
    float getPitchSustainFraction();
    void setPitchReleaseDurationSeconds(float seconds);
    float getPitchReleaseDurationSeconds();

    // Settings the kernel writes before each chunk.
    float sampleRate = 44100.0f;
    std::atomic<bool> keyMapReady{false};
    bool filterEnable = false;
    bool restartVoiceLFO = false;
    float masterVolume = 1.0f;
    float pitchBend = 0.0f;
    float vibratoDepth = 0.0f;
    float vibratoFrequency = 5.0f;
    float voiceVibratoDepth = 0.0f;
    float voiceVibratoFrequency = 5.0f;
    float glideRate = 0.0f;  // seconds per octave
    bool isMonophonic = false;
    bool isLegato = false;
    bool isOSC = false;
    uint32_t oscWidth = 10;
    bool isVintageFilterADSR = false;
    bool isJunoFilter = false;
    bool isGlideOn = true;
    uint32_t userCutoff = 22050;
    uint32_t keyATuning = 440;
    float filterCutoff = 4.0f;
    float keyTrackingFraction = 1.0f;
    float filterStrength = 20.0f;
    float filterEnvelopeVelocityScaling = 0.0f;
    float filterResonance = 0.5f;
    float pitchADSRSemitones = 0.0f;
    bool loopThruRelease = false;
    std::atomic<bool> voicesMuted{false};

    // The note a voice holds, or -1 (for tests and the kernel).
    int voiceNoteNumber(int voice) const;
    // Chunk preparations the voices skipped at rest since init (for tests).
    std::uint64_t preparationsSkipped() const;

protected:
    void play(unsigned noteNumber, unsigned velocity, bool anotherKeyWasDown, double semitoneAdjustment);
    void stop(unsigned noteNumber, bool immediate);

private:
    void renderBlock(unsigned sampleCount, float* left, float* right, unsigned offset, ChunkSource* source);
    void updateAmpEnvelopes();
    void updateFilterEnvelopes();
    void updatePitchEnvelopes();

    std::unique_ptr<CoreSamplerData> data_;
};
