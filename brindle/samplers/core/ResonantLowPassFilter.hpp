#pragma once
#include "brindle/samplers/core/BiquadSection.hpp"

namespace BrindleCore {

// One resonant low-pass section; the synth voice runs up to four in series.
class ResonantLowPassFilter {
public:
    ResonantLowPassFilter();
    void init(double sampleRate);
    // Does nothing when cutoff and resonance are unchanged.
    void setParameters(double cutoffHz, double resonance);
    float process(float x) { return section.process(x); }

    BiquadSection section;
    double sampleRate = 44100.0;
    double lastCutoff = -1.0;
    double lastResonance = -1.0;
};

}  // namespace BrindleCore
