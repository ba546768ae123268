#pragma once
#include "brindle/samplers/core/BiquadSection.hpp"

namespace BrindleCore {

// The sampler voice's alternative filter: two cascaded sections with a smoothed cutoff. The second
// section has no term for the input two samples back.
class JunoFilter {
public:
    JunoFilter();
    void init(double sampleRate);
    void setParameters(double cutoffHz, double resonance);
    void computeCoefficients(double sampleRate);
    float process(float x) {
        float u = first.process(x);
        double y = second.a0 * u + second.a1 * second.x1 - second.b1 * second.y1 - second.b2 * second.y2;
        float out = static_cast<float>(y);
        second.x1 = u;
        second.y2 = second.y1;
        second.y1 = out;
        return out;
    }
    // Takes another channel's state of the smoothing and coefficients.
    void copyParameters(const JunoFilter& other);

    BiquadSection first;
    BiquadSection second;  // a2 and x2 unused
    double sampleRate = 44100.0;
    double lastCutoff = -1.0;
    double lastResonance = -1.0;         // the shaped q the coefficients use
    double lastResonanceSetting = -1.0;  // as given, so an unchanged setting skips the recompute
    double smoothedCutoff = 0.0;  // 0 = not yet set
    double smoothing = 0.1;
};

}  // namespace BrindleCore
