#pragma once
// The platform's delay as a node (AUDelay): delay time in seconds (0 … 2, 1), feedback in
// percent (−100 … 100, 50), low-pass cutoff in hertz (10 … 22050, 15000) and wet/dry mix in
// percent (0 … 100, 100). Values outside the ranges are held at their ends.
#include "platform/avfoundation/AVAudioUnitEffect.hpp"

class AVAudioUnitDelay : public AVAudioUnitEffect {
public:
    AVAudioUnitDelay();
    std::string description() const override { return describe("AVAudioUnitDelay"); }

    double delayTime() const { return parameterValue(0); }
    void setDelayTime(double seconds) { setParameterValue(0, static_cast<float>(seconds)); }
    float feedback() const { return static_cast<float>(parameterValue(1)); }
    void setFeedback(float percent) { setParameterValue(1, percent); }
    float lowPassCutoff() const { return static_cast<float>(parameterValue(2)); }
    void setLowPassCutoff(float hertz) { setParameterValue(2, hertz); }
    float wetDryMix() const { return static_cast<float>(parameterValue(3)); }
    void setWetDryMix(float percent) { setParameterValue(3, percent); }
};
