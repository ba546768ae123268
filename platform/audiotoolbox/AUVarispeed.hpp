#pragma once
// The platform's variable-speed unit ("aufx"/"vari"/"appl") behind AVAudioUnitVarispeed.
// Parameter: 0 playback rate 0.25 … 4 (1). Decided here:
// - The rate scales the pitch as playing faster or slower would (rate 2: an octave up), by the
//   kit's pitch shifter over a 2048-sample window.
// - The engine renders every node once per cycle with the cycle's frame count, so the stream
//   keeps its length; at rate 1 the input passes unchanged.
#include "platform/audiotoolbox/AUBuiltInEffect.hpp"
#include "platform/audiotoolbox/AUPitchShift.hpp"

class AUVarispeed : public AUBuiltInEffect {
public:
    static constexpr OSType kSubType = 0x76617269;  // 'vari'
    AUVarispeed(const AudioComponentDescription& description, AudioComponentInstantiationOptions options = 0);

protected:
    void prepare(double sampleRate, UInt32 channels, AUAudioFrameCount maxFrames) override;
    void process(const float* const* in, float* const* out, UInt32 channels, AUAudioFrameCount frames) override;

private:
    AUPitchShift shifter_;
};
