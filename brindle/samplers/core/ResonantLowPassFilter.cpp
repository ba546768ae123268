/*
 * Computes a resonant low-pass section's coefficients, but only when the request differs from the
 * stored, limited values.
 */
#include "brindle/samplers/core/ResonantLowPassFilter.hpp"

namespace BrindleCore {

ResonantLowPassFilter::ResonantLowPassFilter() {
    BiquadSection::tableSin(0.0);
    init(44100.0);
}

void ResonantLowPassFilter::init(double rate) {
    sampleRate = rate;
    section.clear();
    // No usable request equals -1, so the first call after init computes.
    lastCutoff = lastResonance = -1.0;
}

void ResonantLowPassFilter::setParameters(double cutoffHz, double resonance) {
    if (cutoffHz == lastCutoff && resonance == lastResonance) return;
    double fc = atLeastMinimumCutoff(cutoffHz);
    double r = limitResonance(resonance);
    lastCutoff = fc;
    lastResonance = r;
    double w = 2.0 * fc / sampleRate;
    double phi = (w > 0.99 || !(w == w)) ? 0.495 : w / 2.0;
    // Damping enters linearly here: 1.0 gives half the sine.
    double k = 0.5 * r * BiquadSection::tableSin(phi);
    section.setRecipe(BiquadSection::tableCos(phi), k);
}

}  // namespace BrindleCore
