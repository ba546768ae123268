#pragma once
#include "brindle/samplers/core/AdjustableDelayLine.hpp"

namespace BrindleCore {

// A stereo echo on two delay lines, with a dry/wet balance and an optional ping-pong mode in which
// the echo alternates between the channels.
class StereoDelay {
public:
    void init(double sampleRate, double maxDelayMs);
    void deinit();
    void clear();
    void setDelayMs(double ms);
    // Held within ±kMaxDelayLoopGain.
    void setFeedback(float fraction);
    void setPingPongMode(bool on);
    // The share of the dry signal: 1 passes the input, 0 gives only the echo.
    void setDryWetMix(float mix) { dryWetMix_ = mix; }
    void render(int sampleCount, const float** inBuffers, float** outBuffers);

private:
    void applyFeedback();

    float feedback_ = 0.0f;
    float dryWetMix_ = 0.0f;
    bool pingPong_ = false;
    AdjustableDelayLine left_, right_;
};

}  // namespace BrindleCore
