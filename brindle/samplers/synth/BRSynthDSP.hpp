#pragma once
// The synth's render kernel: a BRCoreSynth behind six ramped settings and fifteen parameter
// addresses (0…13 as the synth's parameter tree numbers them, 14 the ramp duration), rendered in
// chunks of at most 16 frames. Notes come only through the C interface; MIDI events of the
// render call are not played.
//
// Threads: notes, the pedal and the envelope settings pass a fixed-size lock-free queue that the
// render thread drains before each segment; ramped settings cross as atomic ramp targets;
// reading a parameter gives the value last set.
#include <array>
#include <atomic>
#include <cstdint>

#include "brindle/internals/BRDSPBase.hpp"
#include "brindle/internals/BRLinearParameterRamp.hpp"
#include "brindle/samplers/core/BRCoreSynth.hpp"
#include "platform/audiotoolbox/MPSCQueue.hpp"

enum class BRSynthParameter : AUParameterAddress {
    masterVolume = 0, pitchBend, vibratoDepth, filterCutoff, filterStrength, filterResonance, attackDuration,
    decayDuration, sustainLevel, releaseDuration, filterAttackDuration, filterDecayDuration, filterSustainLevel,
    filterReleaseDuration, rampDuration,
};

class BRSynthDSP : public BRDSPBase {
public:
    static constexpr AUParameterAddress parameterCount = 15;
    static constexpr unsigned chunkSize = 16;

    BRSynthDSP();

    void process(std::uint32_t frameCount, std::uint32_t bufferOffset) override;
    void setParameter(AUParameterAddress address, float value, bool immediate) override;
    float getParameter(AUParameterAddress address) override;
    void init(std::int32_t channelCount, double sampleRate) override;
    void deinit() override;
    // A parameter event of the render call: at once for a duration of 0, else over the ramp.
    void startRamp(AUParameterAddress address, float value, std::uint32_t duration) override;

    void playNote(unsigned noteNumber, unsigned velocity, float frequency);
    void stopNote(unsigned noteNumber, bool immediate);
    void sustainPedal(bool down);

    std::uint64_t droppedCommandCount() const { return commands_.droppedCount(); }

    BRCoreSynth synth;

private:
    struct Command {
        enum Kind : std::uint8_t { play, stop, pedal, parameter };
        Kind kind = play;
        bool flag = false;
        std::uint32_t number = 0;
        std::uint32_t velocity = 0;
        float value = 0;
    };
    void apply(const Command& command);
    void applyParameter(AUParameterAddress address, float value);
    void setRampLength(double seconds);

    static constexpr int rampCount = 6;
    std::array<BRLinearParameterRamp, rampCount> ramps_;
    std::atomic<std::int64_t> rampLength_{0};
    std::array<std::atomic<float>, parameterCount> shadow_;
    MPSCQueue<Command> commands_{1024};
};

extern "C" {

void* createBRSynthDSP(int channelCount, double sampleRate);
void doBRSynthPlayNote(void* dsp, std::uint32_t noteNumber, std::uint32_t velocity, float noteFrequency);
void doBRSynthStopNote(void* dsp, std::uint32_t noteNumber, bool immediate);
void doBRSynthSustainPedal(void* dsp, bool pedalDown);

}  // extern "C"
