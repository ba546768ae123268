#pragma once
// The unit inside every synth node: the synth kernel, its 14-parameter tree, rendering as an
// in-place generator into cleared buffers, and the kernel's note operations.
#include "brindle/internals/BRGeneratorAudioUnitBase.hpp"

class BRSynthAudioUnit : public BRGeneratorAudioUnitBase {
public:
    explicit BRSynthAudioUnit(const AudioComponentDescription& componentDescription,
                              AudioComponentInstantiationOptions options = 0);

    BRDSPBase* initDSPWithSampleRate(double sampleRate, AVAudioChannelCount channelCount) override;
    bool canProcessInPlace() const override { return true; }

    virtual void playNote(std::uint8_t noteNumber, std::uint8_t velocity, float noteFrequency);
    virtual void stopNote(std::uint8_t noteNumber, bool immediate);
    virtual void sustainPedal(bool down);
};
