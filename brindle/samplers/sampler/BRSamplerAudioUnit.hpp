#pragma once
// The unit inside every sampler node: the sampler kernel, its 39-parameter tree, rendering as an
// in-place generator into cleared buffers, and the kernel's voice operations for callers that
// hold only the unit. MIDI events of the render call go to the kernel's MIDI handler.
#include "brindle/internals/BRGeneratorAudioUnitBase.hpp"
#include "brindle/samplers/core/BRSampleDescriptor.hpp"

class BRSamplerAudioUnit : public BRGeneratorAudioUnitBase {
public:
    explicit BRSamplerAudioUnit(const AudioComponentDescription& componentDescription,
                                AudioComponentInstantiationOptions options = 0);

    BRDSPBase* initDSPWithSampleRate(double sampleRate, AVAudioChannelCount channelCount) override;
    bool canProcessInPlace() const override { return true; }

    void stopAllVoices();
    void restartVoices();
    void loadSampleData(BRSampleDataDescriptor sampleDataDescriptor);
    void loadCompressedSampleFile(BRSampleFileDescriptor sampleFileDescriptor);
    void unloadAllSamples();
    void setNoteFrequency(int noteNumber, float noteFrequency);
    void buildSimpleKeyMap();
    void buildKeyMap();
    void setLoop(bool thruRelease);
    void playNote(std::uint8_t noteNumber, std::uint8_t velocity, double perNoteAdjustment);
    void stopNote(std::uint8_t noteNumber, bool immediate);
    void sustainPedal(bool down);
};
