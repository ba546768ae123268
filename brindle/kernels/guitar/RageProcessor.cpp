/*
 * Saturates each sample in stages, then runs the result through the low-pass, whose state makes
 * one instance serve one channel.
 */
#include "brindle/kernels/guitar/RageProcessor.hpp"

#include <cmath>

RageProcessor::RageProcessor(int rate) : sampleRate(rate) { filter.calc_filter_coeffs(4400.0, rate); }

float RageProcessor::doRage(float x, float positiveDrive, float negativeDrive) {
    for (int i = 0; i < stageCount; ++i) {  // an even count keeps the sign
        // The flip makes a positive input meet positiveDrive first and negativeDrive second. With
        // k = 2, 0.5 becomes atan(1) / atan(2) ≈ 0.71 in the first stage.
        const float k = x >= 0 ? positiveDrive : negativeDrive;
        if (k != 0.0f) x = std::atan(k * x) / std::atan(k);
        x = -x;
    }
    return filter.filter(x);
}
