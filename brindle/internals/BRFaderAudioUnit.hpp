#pragma once
// The fader's in-place unit: seven parameters over the fader kernel (left and right gain in
// BRFader::gainRange(), taper 0.1…10, skew 0…1, offset 0…1e9 samples, flip stereo and mix to mono
// as Booleans), all readable, writable and rampable.
#include "brindle/internals/BRAudioUnitBase.hpp"
#include "brindle/internals/BRHelpers.hpp"

class BRFaderAudioUnit : public BRAudioUnitBase {
public:
    explicit BRFaderAudioUnit(const AudioComponentDescription& componentDescription,
                              AudioComponentInstantiationOptions options = 0);

    // Stops the program for a negative channel count or a missing kernel.
    BRDSPBase* initDSPWithSampleRate(double sampleRate, AVAudioChannelCount channelCount) override;
    bool canProcessInPlace() const override { return true; }

    double taper = 1;
    double skew = 0;
    double offset = 0;
    double leftGain = 1;
    double rightGain = 1;
    bool flipStereo = false;
    bool mixToMono = false;
};
