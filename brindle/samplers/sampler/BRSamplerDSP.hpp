#pragma once
// The sampler's render kernel: a BRCoreSampler behind eleven ramped settings and forty parameter
// addresses (0…38 as the sampler's parameter tree numbers them, 39 the ramp duration), rendered in
// chunks of at most 16 frames, with MIDI note-on, note-off and All Notes Off from the render
// call, and a plain C interface for the node and the unit.
//
// Threads. The C entry points may be called from any thread while the render thread runs:
// - Notes, the pedal, muting, note frequencies and every setting that is not ramped go through a
//   fixed-size lock-free queue that the render thread drains before each segment it renders.
// - Samples are loaded into a set being built; `buildKeyMap` (and `unloadAllSamples`) hand a
//   finished set over through one atomic slot, and the render thread swaps it in at the next
//   segment. The set it replaces goes back through a second queue and is freed by the next
//   loading call (or the kernel's destructor), never on the render thread.
// - Ramped settings cross as atomic ramp targets.
// Reading a parameter gives the value last set, at once (the render thread's copy may lag by a
// cycle).
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "brindle/internals/BRDSPBase.hpp"
#include "brindle/internals/BRLinearParameterRamp.hpp"
#include "brindle/samplers/core/BRCoreSampler.hpp"
#include "brindle/samplers/core/BRSampleDescriptor.hpp"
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

class BRSamplerDSP : public BRDSPBase {
public:
    static constexpr AUParameterAddress parameterCount = 40;
    static constexpr unsigned chunkSize = 16;

    BRSamplerDSP();
    ~BRSamplerDSP() override;

    void process(std::uint32_t frameCount, std::uint32_t bufferOffset) override;
    void setParameter(AUParameterAddress address, float value, bool immediate) override;
    float getParameter(AUParameterAddress address) override;
    void init(std::int32_t channelCount, double sampleRate) override;
    void deinit() override;
    // A parameter event of the render call: the value is taken up at once for a duration of 0,
    // else over the kernel's ramp.
    void startRamp(AUParameterAddress address, float value, std::uint32_t duration) override;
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

    // Commands lost to a full queue.
    std::uint64_t droppedCommandCount() const { return commands_.droppedCount(); }

    BRCoreSampler sampler;

private:
    struct Command {
        enum Kind : std::uint8_t { play, stop, pedal, mute, unmute, noteFrequency, parameter, loopThruRelease };
        Kind kind = play;
        bool flag = false;
        std::uint32_t number = 0;
        std::uint32_t velocity = 0;
        float value = 0;
        double adjustment = 0;
    };

    void send(const Command& command);
    void apply(const Command& command);
    void applyParameter(AUParameterAddress address, float value);
    void takeUpPendingSet();
    // Render thread: the newest set, then the queued commands.
    void takeUpControl();
    void publish(std::unique_ptr<MappedSampleSet> set);
    void freeRetiredSets();
    BRParameterRampBase* rampFor(AUParameterAddress address);
    void setRampLength(double seconds);

    static constexpr int rampCount = 11;
    std::array<BRLinearParameterRamp, rampCount> ramps_;
    std::atomic<std::int64_t> rampLength_{0};

    // The values read back, written on the setting threads.
    std::array<std::atomic<float>, parameterCount> shadow_;

    MPSCQueue<Command> commands_{1024};
    std::atomic<MappedSampleSet*> pending_{nullptr};
    MPSCQueue<MappedSampleSet*> retired_{16};

    // The set being built, with the key frequencies its maps use; guarded by `loading_`.
    std::mutex loading_;
    std::vector<std::shared_ptr<MappedSample>> staged_;
    std::array<float, 128> keyFrequencies_{};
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
