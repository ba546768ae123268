#pragma once
// Feed-forward compressor: an envelope in dB (|x| followed with the attack and release times, in
// milliseconds) drives a gain computer with a 1 dB soft knee; the signal runs through a look-ahead
// delay of 0 ms. `limit` turns the ratio into an infinite one.
#include "brindle/kernels/guitar/CDelay.hpp"
#include "brindle/kernels/guitar/CEnvelopeDetector.hpp"

class Compressor {
public:
    // Allocates a one-second delay buffer (not on the render thread).
    Compressor(float threshold, float ratio, float attackMs, float releaseMs, int sampleRate);

    void setParameters(float threshold, float ratio, float attackMs, float releaseMs);
    float Process(float x, bool limit, float inputGain);
    // Linear gain for an envelope `e` (dB), threshold T (dB), ratio R and knee width W (dB).
    static float calcCompressorGain(float e, float threshold, float ratio, float kneeWidth, bool limit);

    CEnvelopeDetector detector;
    CDelay delay;
    float threshold;
    float ratio;
    float lastGain = 0;
};
