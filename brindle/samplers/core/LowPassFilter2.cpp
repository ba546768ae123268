/*
 * Derives the coefficients of a resonant low-pass section from cutoff and resonance, caching the
 * costly power and the reciprocal of the rate between calls.
 */
#include "brindle/samplers/core/LowPassFilter2.hpp"

#include <cmath>

namespace BrindleCore {

LowPassFilter2::LowPassFilter2() {
    BiquadSection::tableSin(0.0);  // builds the shared table outside any render
    init(44100.0);
}

void LowPassFilter2::init(double rate) {
    sampleRate = rate;
    section.clear();
    // No limited resonance equals -1, so the next setParameters recomputes the power.
    lastCutoff = lastResonance = -1.0;
}

void LowPassFilter2::setParameters(double cutoffHz, double resonance) {
    double fc = atLeastMinimumCutoff(cutoffHz);
    double r = limitResonance(resonance);
    if (r != lastResonance) powResonance_ = std::pow(r, 1.91);
    lastCutoff = fc;
    lastResonance = r;
    if (sampleRate != reciprocalOf_) {
        reciprocalOf_ = sampleRate;
        reciprocal_ = 1.0 / sampleRate;
    }
    double w = 2.0 * fc * reciprocal_;
    // phi is cutoff over rate, capped just below half; 30000 Hz at 44100 gives w = 1.36, hence
    // 0.495. A NaN fails w == w and takes the cap too.
    double phi = (w > 0.99 || !(w == w)) ? 0.495 : w / 2.0;
    double k = powResonance_ * BiquadSection::tableSin(phi);
    section.setRecipe(BiquadSection::tableCos(phi), k);
}

void LowPassFilter2::copyParameters(const LowPassFilter2& other) {
    section.copyCoefficients(other.section);
    lastCutoff = other.lastCutoff;
    lastResonance = other.lastResonance;
    powResonance_ = other.powResonance_;
}

}  // namespace BrindleCore
