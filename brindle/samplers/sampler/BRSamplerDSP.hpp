#pragma once
// The sampler's render kernel: a BRCoreSampler behind eleven ramped settings and forty parameter
// addresses (0…38 as the sampler's parameter tree numbers them, 39 the ramp duration), rendered in
// the engine's 16-frame chunks, with MIDI note-on, note-off, the sustain pedal (controller 64),
// All Sound Off (120) and All Notes Off (123) from the render call, each at its frame, and a
// plain C interface for the node and the unit.
//
// Threads: as BRVoiceKernel describes, and the C entry points may be called from any thread
// while the render thread runs. Note frequencies cross as latest values, like the settings.
// Samples are loaded into a set being built; `buildKeyMap` (and `unloadAllSamples`) hand a
// finished set over through one atomic slot, and the render thread swaps it in at the next
// segment. The set it replaces goes back through a second queue and is freed by the next loading
// call (or the kernel's destructor), never on the render thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "brindle/samplers/BRLatestValues.hpp"
#include "brindle/samplers/BRVoiceKernel.hpp"
#include "brindle/samplers/core/BRCoreSampler.hpp"
#include "brindle/samplers/core/BRSampleDescriptor.hpp"
#include "brindle/samplers/core/SampleDataPool.hpp"
#include "platform/audiotoolbox/MPSCQueue.hpp"

struct MappedSample;
struct MappedSampleSet;

enum class BRSamplerParameter : AUParameterAddress {
    masterVolume = 0, pitchBend, vibratoDepth, vibratoFrequency, voiceVibratoDepth, voiceVibratoFrequency,
    filterCutoff, filterStrength, filterResonance, glideRate, attackDuration, holdDuration, decayDuration,
    sustainLevel, releaseHoldDuration, releaseDuration, filterAttackDuration, filterDecayDuration,
    filterSustainLevel, filterReleaseDuration, filterEnable, restartVoiceLFO, pitchAttackDuration,
    pitchDecayDuration, pitchSustainLevel, pitchReleaseDuration, pitchADSRSemitones, loopThruRelease,
    monophonic, legato, isOSC, oscWidth, isVintageFilterADSR, isJunoFilter, isGlideOn, userCutoff, keyATuning,
    keyTracking, filterEnvelopeVelocityScaling, rampDuration,
};

class BRSamplerDSP : public BRVoiceKernel {
public:
    static constexpr AUParameterAddress parameterCount = 40;

    BRSamplerDSP();
    ~BRSamplerDSP() override;

    void handleMIDIEvent(const AUMIDIEvent& midiEvent) override;

    // The C interface's work (any thread but the render thread).
    void loadSampleData(BRSampleDataDescriptor& descriptor);
    // False, with the reason, for a file that cannot be decoded; nothing is loaded then.
    bool loadCompressedFile(const BRSampleFileDescriptor& descriptor, std::string& error);
    void unloadAllSamples();
    void setNoteFrequency(int noteNumber, float frequency);
    void buildSimpleKeyMap();
    void buildKeyMap();
    void setLoopThruRelease(bool thruRelease);
    void playNote(unsigned noteNumber, unsigned velocity, double semitoneAdjustment);
    void stopNote(unsigned noteNumber, bool immediate);
    void stopAllVoices();
    void restartVoices();
    void sustainPedal(bool down);

    BRCoreSampler sampler;

private:
    float storedValue(AUParameterAddress address, float value) const override;
    void applySetting(AUParameterAddress address, float value) override;
    void applyEvent(const BRVoiceEvent& event) override;
    void takeUpLoading() override;
    void takeUpSettings() override;
    void initEngine(double sampleRate) override { sampler.init(sampleRate); }
    void deinitEngine() override { sampler.deinit(); }
    // The whole segment in one pass of each voice; the ramps move chunk by chunk inside it.
    void renderSegment(unsigned frameCount, float** buffers) override { sampler.render(2, frameCount, buffers, this); }

    void publish(std::unique_ptr<MappedSampleSet> set);
    void freeRetiredSets();
    template <class Build>
    void buildSet(Build&& build);

    BRLatestValues<128> noteFrequencies_;
    // Regions loaded from one file share its data.
    BrindleCore::SampleDataPool pool_;
    std::atomic<MappedSampleSet*> pending_{nullptr};
    MPSCQueue<MappedSampleSet*> retired_{16};

    // The set being built; guarded by `loading_`.
    std::mutex loading_;
    std::vector<std::shared_ptr<MappedSample>> staged_;
};

extern "C" {

void* createBRSamplerDSP(int channelCount, double sampleRate);
void doBRSamplerLoadData(void* dsp, BRSampleDataDescriptor* descriptor);
void doBRSamplerLoadCompressedFile(void* dsp, BRSampleFileDescriptor* descriptor);
void doBRSamplerUnloadAllSamples(void* dsp);
void doBRSamplerSetNoteFrequency(void* dsp, int noteNumber, float noteFrequency);
void doBRSamplerBuildSimpleKeyMap(void* dsp);
void doBRSamplerBuildKeyMap(void* dsp);
void doBRSamplerSetLoopThruRelease(void* dsp, bool value);
void doBRSamplerPlayNote(void* dsp, std::uint32_t noteNumber, std::uint32_t velocity, double semitoneAdjustment);
void doBRSamplerStopNote(void* dsp, std::uint32_t noteNumber, bool immediate);
void doBRSamplerStopAllVoices(void* dsp);
void doBRSamplerRestartVoices(void* dsp);
void doBRSamplerSustainPedal(void* dsp, bool pedalDown);

}  // extern "C"
