#pragma once
// The platform's dynamics processor ("aufx"/"dcmp"/"appl"). Parameters: 0 threshold −100 … 20 dB
// (−20), 1 head room 0.1 … 40 dB (5), 2 expansion ratio 1 … 50 (2), 3 expansion threshold
// −120 … 0 dB (−100), 4 attack 0.0001 … 0.3 s (0.001), 5 release 0.01 … 3 s (0.05), 6 master gain
// −40 … 40 dB (0); read-only meters 1000 compression amount, 2000 input and 3000 output amplitude
// (dB, −120 at silence). Decided here:
// - The level is the peak of all channels through an attack/release follower, in dBFS; one gain
//   acts on every channel.
// - Above the threshold the output level bends smoothly towards threshold + head room and never
//   passes it: out = T + H·(1 − e^(−(in − T)/H)), unity slope at the threshold.
// - Below the expansion threshold the level drops by the expansion ratio:
//   out = E − (E − in)·ratio.
// - The compression amount is the gain change of the curve in dB (negative while reducing).
#include "platform/audiotoolbox/AUBuiltInEffect.hpp"

class AUDynamicsProcessor : public AUBuiltInEffect {
public:
    static constexpr OSType kSubType = 0x64636D70;  // 'dcmp'
    AUDynamicsProcessor(const AudioComponentDescription& description, AudioComponentInstantiationOptions options = 0);
    // The output level in dB of an input level in dB under the current settings.
    static double curve(double inDb, double threshold, double headRoom, double expansionRatio,
                        double expansionThreshold);

protected:
    void prepare(double sampleRate, UInt32 channels, AUAudioFrameCount maxFrames) override;
    void process(const float* const* in, float* const* out, UInt32 channels, AUAudioFrameCount frames) override;

private:
    double envelope_ = 0;
};
