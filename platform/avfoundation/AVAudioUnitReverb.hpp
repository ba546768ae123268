#pragma once
// The platform's reverb as a node (AUReverb): a wet/dry mix in percent (0 … 100, 100) and the
// factory presets of AUReverbPreset (medium hall until another is loaded).
#include "platform/audiotoolbox/AUReverb.hpp"
#include "platform/avfoundation/AVAudioUnitEffect.hpp"

using AVAudioUnitReverbPreset = AUReverbPreset;

class AVAudioUnitReverb : public AVAudioUnitEffect {
public:
    AVAudioUnitReverb();
    std::string description() const override { return describe("AVAudioUnitReverb"); }

    float wetDryMix() const;
    void setWetDryMix(float percent);
    void loadFactoryPreset(AVAudioUnitReverbPreset preset);
    AVAudioUnitReverbPreset preset() const;
};
