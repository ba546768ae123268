#pragma once
// A kernel-owning unit without an input bus: the kernel gets a null input list. Adds the
// generator-side operations, forwarded to the kernel.
#include "brindle/internals/BRAudioUnitBase.hpp"

class BRGeneratorAudioUnitBase : public BRAudioUnitBase {
public:
    explicit BRGeneratorAudioUnitBase(const AudioComponentDescription& componentDescription,
                                      AudioComponentInstantiationOptions options = 0, bool clearOutputBuffer = false);

    void setupIndividualWaveform(std::uint32_t waveform, std::int32_t size);
    void setIndividualWaveform(std::uint32_t waveform, float value, std::uint32_t index);
    void trigger();
    void triggerFrequency(float frequency, float amplitude);
    void triggerType(std::uint8_t type, float amplitude);
    bool isLooping() const;
    void toggleLooping();
    void setTarget(AudioUnit target);
    void addMIDIEvent(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, double beat);
};
