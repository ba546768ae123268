#pragma once
// The platform's distortion ("aufx"/"dist"/"appl"), sixteen parameters in four sections, each
// with its mix (percent), then a soft clip and the final mix:
//   0 delay 0.1 … 500 ms (0.1), 1 decay 0.1 … 50 (1), 2 delay mix 0 … 100 % (50);
//   3 decimation (50), 4 rounding (0), 5 decimation mix (50), all 0 … 100 %;
//   6 linear term, 7 squared term, 8 cubic term, 9 polynomial mix, 0 … 100 % (50 each);
//   10, 11 ring-modulation frequencies 0.5 … 8000 Hz (100), 12 ring-mod balance (50), 13 ring-mod
//   mix (0), 0 … 100 %; 14 soft-clip gain −80 … 20 dB (−6); 15 final mix 0 … 100 % (50).
// Decided here, in signal order (each section blends its result with its input by its mix):
// - delay: a comb of the delay time whose feedback is 1 − 1/decay (1 and below: a single echo,
//   so the loop gain stays within 0 … 0.98; 50: rings);
// - decimation: holds every sample for 1 + 31·decimation samples and rounds it to
//   16 − 15·rounding bits;
// - polynomial: linear·x + squared·x|x| + cubic·x³;
// - ring modulation: times the blend (1 − balance)·sin(2π f1 t) + balance·sin(2π f2 t);
// - soft clip: tanh of the signal raised by the soft-clip gain;
// - final mix: the result against the dry input.
#include "platform/audiotoolbox/AUBuiltInDSP.hpp"
#include "platform/audiotoolbox/AUBuiltInEffect.hpp"

class AUDistortion : public AUBuiltInEffect {
public:
    static constexpr OSType kSubType = 0x64697374;  // 'dist'
    AUDistortion(const AudioComponentDescription& description, AudioComponentInstantiationOptions options = 0);

protected:
    void prepare(double sampleRate, UInt32 channels, AUAudioFrameCount maxFrames) override;
    void process(const float* const* in, float* const* out, UInt32 channels, AUAudioFrameCount frames) override;

private:
    struct Channel {
        aubuiltin::DelayLine comb;
        float held = 0;
        std::uint32_t holdCount = 0;
    };
    std::vector<Channel> channels_;
    double phase1_ = 0, phase2_ = 0;
};
