#pragma once
#include "brindle/samplers/core/ADSREnvelope.hpp"
#include "brindle/samplers/core/DrawbarsOscillator.hpp"
#include "brindle/samplers/core/EnsembleOscillator.hpp"
#include "brindle/samplers/core/MultiStageFilter.hpp"

#include <cstdint>

namespace BrindleCore {

struct SynthOscillatorParameters {
    int phaseCount = 1;
    float detuneCents = 0.0f;  // total spread
    float panSpread = 0.0f;    // 0...1
    float semitoneOffset = 0.0f;
    float level = 0.0f;
};

// Shared by all voices of the synth.
struct SynthVoiceParameters {
    SynthOscillatorParameters osc1, osc2;
    float drawbarLevels[DrawbarsOscillator::harmonicCount] = {};
    float drawbarLevel = 0.0f;
    int filterStageCount = 0;
};

// One synth note: two ensembles and a drawbar oscillator, amplitude and filter envelopes and a
// multi-stage low-pass per channel. The gain ramps frame by frame so chunk edges never step.
class SynthVoice {
public:
    SynthVoice() = default;
    SynthVoice(const SynthVoice&) = delete;
    SynthVoice& operator=(const SynthVoice&) = delete;

    void init(double sampleRate, WaveStack* stack1, WaveStack* stack2, WaveStack* stack3,
              SynthVoiceParameters* parameters);
    void start(unsigned event, unsigned noteNumber, float frequency, float volume);
    // The same note again: a fade, then the attack at the new volume.
    void restart(unsigned event, float volume);
    // Stolen for a new note, which starts when the fade ends.
    void restart(unsigned event, unsigned noteNumber, float frequency, float volume);
    void release(unsigned event);
    void stop(unsigned event);

    // Prepares a chunk of `frames` frames; true when the voice has finished and should be freed.
    bool prepToGetSamples(float masterVolume, float pitchMultiplier, float cutoffMultiple,
                          float cutoffStrength, float resonance, int frames = 16);
    // Adds the next `sampleCount` frames of the prepared chunk, at most framesLeft().
    bool getSamples(int sampleCount, float* left, float* right);
    int framesLeft() const { return framesLeft_; }

    bool isReleasing() const { return ampEnv.currentSegment() == 5; }

    SynthVoiceParameters* pParameters = nullptr;
    EnsembleOscillator osc1, osc2;
    DrawbarsOscillator osc3;
    MultiStageFilter leftFilter, rightFilter;
    ADSREnvelope ampEnv, filterEnv;
    uint32_t eventStamp = 0;
    int noteNumber = -1;
    float noteFrequency = 0.0f;
    float noteGain = 0.0f;
    int pendingNote = -1;
    float pendingGain = 0.0f;
    float chunkGain = 0.0f;

private:
    void tune(float frequency);

    float gain_ = 0.0f;  // the gain reached so far
    float step_ = 0.0f;  // per frame, towards chunkGain
    int framesLeft_ = 0;  // of the prepared chunk
    bool switchPending_ = false;
};

}  // namespace BrindleCore
