#pragma once
#include "brindle/samplers/core/BiquadSection.hpp"

namespace BrindleCore {

// The sampler voice's standard resonant low-pass, one per channel.
class LowPassFilter2 {
public:
    LowPassFilter2();
    void init(double sampleRate);
    // resonance is a linear damping value; smaller means a sharper peak.
    void setParameters(double cutoffHz, double resonance);
    float process(float x) { return section.process(x); }
    // Takes another channel's coefficients, as if given the same parameters.
    void copyParameters(const LowPassFilter2& other);

    BiquadSection section;
    double sampleRate = 44100.0;
    double lastCutoff = -1.0;
    double lastResonance = -1.0;

private:
    double powResonance_ = 1.0;  // lastResonance^1.91, kept because pow is costly per chunk
    double reciprocalOf_ = 0.0, reciprocal_ = 0.0;  // 1 / sampleRate, kept while the rate stays
};

}  // namespace BrindleCore
