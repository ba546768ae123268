#pragma once
// The platform's time-and-pitch unit ("aufx"/"tmpt"/"appl") behind AVAudioUnitTimePitch.
// Parameters: 0 rate 1/32 … 32 (1), 1 pitch −2400 … 2400 cents (0), 2 overlap 3 … 32 (8).
// Decided here:
// - Pitch moves by the cents without changing the length: two crossfaded taps sweep a
//   2048-sample window (the kit's pitch shifter, one per channel); the overlap sets the share of
//   the window spent crossfading, from a sixth at 3 to nearly half at 32 (smoother, more blurred).
// - The rate changes the tempo: the unit takes rate × its frames from its input (AUBuiltInEffect)
//   and the pitch shifter takes back the pitch change that reading brings, so rate 2 plays in
//   half the time at the same pitch. The shifter reaches four octaves, so beyond a rate of 16
//   (or below 1/16) the pitch follows the rate by what is left over.
// - Bypassed, the input passes unchanged.
#include "platform/audiotoolbox/AUBuiltInEffect.hpp"
#include "platform/audiotoolbox/AUPitchShift.hpp"

class AUTimePitch : public AUBuiltInEffect {
public:
    static constexpr OSType kSubType = 0x746D7074;  // 'tmpt'
    AUTimePitch(const AudioComponentDescription& description, AudioComponentInstantiationOptions options = 0);

protected:
    void prepare(double sampleRate, UInt32 channels, AUAudioFrameCount maxFrames) override;
    void process(const float* const* in, float* const* out, UInt32 channels, AUAudioFrameCount frames) override;
    double inputRate() const override { return value(0); }

private:
    AUPitchShift shifter_;
};
