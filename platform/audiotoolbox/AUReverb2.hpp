#pragma once
// The platform's second reverb ("aufx"/"rvb2"/"appl"). Parameters: 0 dry/wet mix 0 … 100 %
// (100), 1 gain −20 … 20 dB (0), 2 minimum delay time 0.0001 … 1 s (0.008), 3 maximum delay time
// 0.0001 … 1 s (0.05), 4 decay time at 0 Hz 0.001 … 20 s (1), 5 decay time at Nyquist
// 0.001 … 20 s (0.5), 6 randomize reflections 1 … 1000 (1). Decided here:
// - An eight-line feedback delay network (Householder mixing). Line lengths spread
//   geometrically from the minimum to the maximum delay; a randomize value above 1 seeds a
//   jitter of the lengths (±15 %), so different values give different, repeatable rooms.
// - Each line's gain makes the network fall by 60 dB in the decay time at 0 Hz; a one-pole
//   low-pass in each loop makes the highest frequencies fall in the decay time at Nyquist (a
//   Nyquist time longer than the 0 Hz time is heard as equal).
// - The channels are summed into the network; even lines feed the left output, odd lines the
//   right; the gain scales the wet signal.
#include <array>

#include "platform/audiotoolbox/AUBuiltInDSP.hpp"
#include "platform/audiotoolbox/AUBuiltInEffect.hpp"

class AUReverb2 : public AUBuiltInEffect {
public:
    static constexpr OSType kSubType = 0x72766232;  // 'rvb2'
    static constexpr std::size_t kLines = 8;
    AUReverb2(const AudioComponentDescription& description, AudioComponentInstantiationOptions options = 0);

protected:
    void prepare(double sampleRate, UInt32 channels, AUAudioFrameCount maxFrames) override;
    void process(const float* const* in, float* const* out, UInt32 channels, AUAudioFrameCount frames) override;

private:
    void design();

    std::array<aubuiltin::DelayLine, kLines> lines_;
    std::array<aubuiltin::OnePoleLowPass, kLines> damping_;
    std::array<double, kLines> lengths_{}, gains_{};
    std::array<float, 5> designedFor_{};
};
