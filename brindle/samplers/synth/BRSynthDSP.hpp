#pragma once
// The synth's render kernel: a BRCoreSynth behind six ramped settings and fifteen parameter
// addresses (0…13 as the synth's parameter tree numbers them, 14 the ramp duration), rendered in
// the engine's 16-frame chunks. Notes come only through the C interface; MIDI events of the
// render call are not played. Threads: as BRVoiceKernel describes.
#include <cstdint>

#include "brindle/samplers/BRVoiceKernel.hpp"
#include "brindle/samplers/core/BRCoreSynth.hpp"

enum class BRSynthParameter : AUParameterAddress {
    masterVolume = 0, pitchBend, vibratoDepth, filterCutoff, filterStrength, filterResonance, attackDuration,
    decayDuration, sustainLevel, releaseDuration, filterAttackDuration, filterDecayDuration, filterSustainLevel,
    filterReleaseDuration, rampDuration,
};

class BRSynthDSP : public BRVoiceKernel {
public:
    static constexpr AUParameterAddress parameterCount = 15;

    BRSynthDSP();

    void playNote(unsigned noteNumber, unsigned velocity, float frequency);
    void stopNote(unsigned noteNumber, bool immediate);
    void sustainPedal(bool down);

    BRCoreSynth synth;

private:
    void applySetting(AUParameterAddress address, float value) override;
    void applyEvent(const BRVoiceEvent& event) override;
    void initEngine(double sampleRate) override { synth.init(sampleRate); }
    void deinitEngine() override { synth.deinit(); }
    void renderSegment(unsigned frameCount, float** buffers) override { synth.render(2, frameCount, buffers, this); }
};

extern "C" {

void* createBRSynthDSP(int channelCount, double sampleRate);
void doBRSynthPlayNote(void* dsp, std::uint32_t noteNumber, std::uint32_t velocity, float noteFrequency);
void doBRSynthStopNote(void* dsp, std::uint32_t noteNumber, bool immediate);
void doBRSynthSustainPedal(void* dsp, bool pedalDown);

}  // extern "C"
