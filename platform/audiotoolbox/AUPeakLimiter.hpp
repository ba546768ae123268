#pragma once
// The platform's peak limiter ("aufx"/"lmtr"/"appl"). Parameters: 0 attack time 0.001 … 0.03 s
// (0.012), 1 decay time 0.001 … 0.06 s (0.024), 2 pre-gain −40 … 40 dB (0). Decided here:
// - A look-ahead limiter linked across channels: the signal (after the pre-gain) is delayed by
//   the attack time, and the gain reaches each peak's need over the attack, ramping down ahead
//   of it, so no sample leaves above −0.01 dBFS (0.999), transients included.
// - Gain recovers exponentially with the decay time as its time constant, and lands on its target
//   from within 1e-12 of it (rounding would leave it short for good).
// - The unit's latency is the attack time; changing the attack restarts the look-ahead (a short
//   gap of at most the old attack time).
#include "platform/audiotoolbox/AUBuiltInDSP.hpp"
#include "platform/audiotoolbox/AUBuiltInEffect.hpp"

class AUPeakLimiter : public AUBuiltInEffect {
public:
    static constexpr OSType kSubType = 0x6C6D7472;  // 'lmtr'
    static constexpr float kCeiling = 0.999f;
    AUPeakLimiter(const AudioComponentDescription& description, AudioComponentInstantiationOptions options = 0);
    double latency() const override;
    // At rest (no gain reduction anywhere in the look-ahead) a cycle that needs none is the delayed
    // input; tests turn this off to compare with the full computation.
    static inline bool skipAtRest = true;

protected:
    void prepare(double sampleRate, UInt32 channels, AUAudioFrameCount maxFrames) override;
    void process(const float* const* in, float* const* out, UInt32 channels, AUAudioFrameCount frames) override;

private:
    // Frames worked out together: their gains first, then each channel's delay and gain.
    static constexpr std::size_t kChunk = 128;
    void restart(std::size_t lookAhead);
    // Writes `frames` frames of the (pre-gained) input into the delay lines and gives out what
    // they held the look-ahead ago, times each frame's gain.
    void delay(const float* const* in, float* const* out, UInt32 channels, std::size_t frames, const double* gain);

    std::vector<aubuiltin::DelayLine> delays_;  // with room for a chunk beyond the look-ahead
    std::size_t write_ = 0;                     // the delay lines' common write position
    // The window's largest peak (the peaks held at the ceiling from below), by blocks of the
    // look-ahead: the current block's peaks up to `phase_` and its running largest `prefix_`,
    // then from `phase_` + 1 the largest of the previous block's from there on.
    std::vector<double> blocks_;
    std::size_t phase_ = 0;
    double prefix_ = kCeiling, loudest_ = kCeiling;  // loudest_: the window's at the last frame
    std::vector<double> box_;  // the gains averaged over the look-ahead
    std::size_t boxPos_ = 0, lookAhead_ = 0;
    double boxSum_ = 0, envelope_ = 1;
    std::size_t unityRun_ = 0;  // how many of the last envelopes were exactly 1 (at most the look-ahead)
    // How many of the last frames written into the delay lines were positive zeros in every
    // channel, at most the lines' length: at that the lines hold nothing else.
    std::size_t zerosWritten_ = 0;
    float preGainDb_ = 0, decay_ = -1;
    double preGain_ = 1, recovery_ = 0, recoveryRate_ = 0;
};
