#pragma once
// The platform's variable-speed unit ("aufx"/"vari"/"appl") behind AVAudioUnitVarispeed.
// Parameter: 0 playback rate 0.25 … 4 (1). Decided here:
// - The rate scales tempo and pitch together, as playing the tape faster or slower would (rate 2:
//   half the length, an octave up): the unit takes rate × its frames from its input and reads them
//   through a cubic interpolator (AUBuiltInEffect). At rate 1, before any other rate, the input
//   passes unchanged.
#include "platform/audiotoolbox/AUBuiltInEffect.hpp"

class AUVarispeed : public AUBuiltInEffect {
public:
    static constexpr OSType kSubType = 0x76617269;  // 'vari'
    AUVarispeed(const AudioComponentDescription& description, AudioComponentInstantiationOptions options = 0);

protected:
    void prepare(double sampleRate, UInt32 channels, AUAudioFrameCount maxFrames) override;
    void process(const float* const* in, float* const* out, UInt32 channels, AUAudioFrameCount frames) override;
    double inputRate() const override { return value(0); }
};
