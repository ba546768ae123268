/*
 * Follows the level of a signal one sample at a time. init stores the settings, clears the
 * envelope and derives both coefficients; detect then picks one per sample, and the two setters
 * replace a coefficient without touching the envelope, so times may change while a signal runs.
 */
#include "brindle/kernels/guitar/CEnvelopeDetector.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

void CEnvelopeDetector::init(float rate, float attackMs, float releaseMs, bool analog, std::uint32_t mode,
                             bool logarithmic) {
    sampleRate = rate;
    attackTime = attackMs;
    releaseTime = releaseMs;
    analogTimeConstant = analog;
    detectMode = mode;
    logOutput = logarithmic;
    envelope = 0;
    attackCoefficient = coefficient(attackTime);
    releaseCoefficient = coefficient(releaseTime);
}

float CEnvelopeDetector::coefficient(float ms) const {
    // The share of the distance left after the set time is e^tau: about 13.5% for −2 and 65% for
    // the analog constant. At 44100 Hz, 10 ms is 441 samples, so k = exp(−2 / 441) ≈ 0.9955. A
    // time of 0 ms gives k = 0, an immediate jump to the input.
    const float tau = analogTimeConstant ? -0.43533394f : -2.0f;
    return std::exp(tau / (sampleRate * ms * 0.001f));
}

void CEnvelopeDetector::setAttackDuration(float ms) {
    attackTime = ms;
    attackCoefficient = coefficient(ms);
}

void CEnvelopeDetector::setReleaseDuration(float ms) {
    releaseTime = ms;
    releaseCoefficient = coefficient(ms);
}

float CEnvelopeDetector::detect(float x) {
    float input;
    if (detectMode == 1)
        input = x * x;
    else if (detectMode == 2)
        input = std::fabs(std::sqrt(x * x));
    else
        input = std::fabs(x);
    const float k = input > envelope ? attackCoefficient : releaseCoefficient;
    float e = k * (envelope - input) + input;
    // A decaying envelope would otherwise linger in subnormal numbers; at exactly 0 the dB branch
    // can also avoid the logarithm of 0.
    if (std::fabs(e) < std::numeric_limits<float>::min()) e = 0;
    envelope = std::clamp(e, 0.0f, 1.0f);
    if (!logOutput) return envelope;
    return envelope == 0 ? -96.0f : 20.0f * std::log10(envelope);
}
