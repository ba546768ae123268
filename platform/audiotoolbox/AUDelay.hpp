#pragma once
// The platform's delay ("aufx"/"dely"/"appl"). Parameters: 0 delay time 0 … 2 s (1),
// 1 feedback −100 … 100 % (50), 2 low-pass cutoff 10 … 22050 Hz (15000), 3 wet/dry mix 0 … 100 %
// (100). Decided here:
// - Each channel has its own line of 2 seconds; the delayed signal passes a one-pole low-pass at
//   the cutoff, and that filtered signal is both the wet output and what is fed back, at most
//   ±0.95 of it (the loop gain stays below one, so every echo dies away).
// - Delay-time changes glide over about 20 ms, so moving the time never clicks.
// - The shortest delay is one sample.
#include "platform/audiotoolbox/AUBuiltInDSP.hpp"
#include "platform/audiotoolbox/AUBuiltInEffect.hpp"

class AUDelay : public AUBuiltInEffect {
public:
    static constexpr OSType kSubType = 0x64656C79;  // 'dely'
    AUDelay(const AudioComponentDescription& description, AudioComponentInstantiationOptions options = 0);
    // Empties the lines (control thread, while the unit is not rendering).
    void reset() override;

protected:
    void prepare(double sampleRate, UInt32 channels, AUAudioFrameCount maxFrames) override;
    void process(const float* const* in, float* const* out, UInt32 channels, AUAudioFrameCount frames) override;

private:
    std::vector<aubuiltin::DelayLine> lines_;
    std::vector<aubuiltin::OnePoleLowPass> filters_;
    double delaySamples_ = -1;
};
