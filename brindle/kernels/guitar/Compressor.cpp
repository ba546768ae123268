/*
 * Turns down a signal whose level passes a threshold. For each sample Process feeds the detector,
 * whose dB envelope goes through calcCompressorGain to a linear gain, and applies that gain to the
 * delayed sample. inputGain reaches the detector alone, so it alters the amount of compression
 * without scaling the output directly.
 */
#include "brindle/kernels/guitar/Compressor.hpp"

#include <algorithm>
#include <cmath>

Compressor::Compressor(float t, float r, float attackMs, float releaseMs, int sampleRate)
    : threshold(t), ratio(r) {
    // Logarithmic output is required here: the gain computer compares the envelope with a
    // threshold in dB.
    detector.init(static_cast<float>(sampleRate), attackMs, releaseMs, false, 2, true);
    delay.init(sampleRate);
    delay.setDelay_mSec(0);
    delay.resetDelay();
}

void Compressor::setParameters(float t, float r, float attackMs, float releaseMs) {
    threshold = t;
    ratio = r;
    detector.setAttackDuration(attackMs);
    detector.setReleaseDuration(releaseMs);
}

float Compressor::Process(float x, bool limit, float inputGain) {
    const float e = detector.detect(x * inputGain);
    const float g = calcCompressorGain(e, threshold, ratio, 1.0f, limit);
    lastGain = g;
    float y = x;
    delay.processAudio(&x, &y);
    return g * y;
}

float Compressor::calcCompressorGain(float e, float T, float R, float W, bool limit) {
    // At 4:1 the slope is 0.75, so an envelope 10 dB over the threshold gives −7.5 dB.
    double slope = limit ? 1.0 : 1.0 - 1.0 / R;
    if (W > 0 && e > T - W / 2 && e < T + W / 2) {
        // Straight line from no compression at the knee's start to the full slope at its end.
        const double x0 = T - W / 2.0, x1 = std::min(T + W / 2.0, 0.0);
        // For e = −19.75, T = −20 and W = 1 the knee runs from −20.5 to −19.5, so 0.75 of the
        // slope applies. The test avoids a division by 0 when the cap at 0 dB leaves the knee no
        // width, as with T = 0.5.
        if (x1 != x0) slope = slope * (e - x0) / (x1 - x0);
    }
    double dB = slope * (T - e);
    // Below the threshold T − e is positive, even in the knee's lower half; the gain is held at 1
    // there.
    if (dB > 0) dB = 0;
    return static_cast<float>(std::pow(10.0, dB / 20.0));
}
