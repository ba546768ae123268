/*
 * Smooths the cutoff and turns it, with a shaped resonance, into one set of coefficients for both
 * filter sections.
 */
#include "brindle/samplers/core/JunoFilter.hpp"

#include <algorithm>
#include <cmath>

namespace BrindleCore {

JunoFilter::JunoFilter() {
    // Builds the shared sine table now, not during the first parameter change.
    BiquadSection::tableSin(0.0);
    init(44100.0);
}

void JunoFilter::init(double rate) {
    sampleRate = rate;
    first.clear();
    second.clear();
    lastCutoff = lastResonance = lastResonanceSetting = -1.0;
}

void JunoFilter::setParameters(double cutoffHz, double resonance) {
    // The stored cutoff is the smoothed one, so repeating a target keeps gliding: from 1000
    // towards 2000 Hz it goes to 1100, then 1190.
    if (cutoffHz == lastCutoff && resonance == lastResonanceSetting) return;
    if (smoothedCutoff == 0.0 || !std::isfinite(smoothedCutoff))
        smoothedCutoff = cutoffHz;
    else
        smoothedCutoff += smoothing * (cutoffHz - smoothedCutoff);
    smoothedCutoff = atLeastMinimumCutoff(smoothedCutoff);
    double q = std::pow(std::min(resonance, 10.0), 1.1);
    // A NaN, including the power of a negative resonance, also becomes 0.1.
    q = q > 0.1 ? q : 0.1;
    lastCutoff = smoothedCutoff;
    lastResonance = q;
    lastResonanceSetting = resonance;
    computeCoefficients(sampleRate);
}

void JunoFilter::computeCoefficients(double rate) {
    double w = 2.0 * smoothedCutoff / rate;
    // Keeps the cutoff at or below 0.495 of the sample rate.
    w = (w < 0.99) ? w : 0.99;
    double phi = w / 2.0;
    double k = lastResonance * 0.505 * BiquadSection::tableSin(phi);
    first.setRecipe(BiquadSection::tableCos(phi), k);
    second.copyCoefficients(first);
}

// The sample histories stay separate, so each channel keeps its own signal.
void JunoFilter::copyParameters(const JunoFilter& other) {
    first.copyCoefficients(other.first);
    second.copyCoefficients(other.second);
    lastCutoff = other.lastCutoff;
    lastResonance = other.lastResonance;
    lastResonanceSetting = other.lastResonanceSetting;
    smoothedCutoff = other.smoothedCutoff;
}

}  // namespace BrindleCore
