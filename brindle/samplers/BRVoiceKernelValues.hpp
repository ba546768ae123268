#pragma once
// Value conversions the sampler and synth kernels share.
#include <cmath>
#include <cstdint>
#include <limits>

// Truncation toward zero; negative values and NaN give 0, huge ones the largest value.
inline std::uint32_t BRTruncatedUInt32(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 4294967295.0f) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(v);
}

// Resonance arrives in decibels and drives the filters as a damping value.
inline float BRDampingFromDecibels(float dB) {
    return static_cast<float>(std::pow(10.0, -0.05 * static_cast<double>(dB)));
}
inline float BRDecibelsFromDamping(float damping) { return -20.0f * std::log10(damping); }

// A ramp duration in samples: the rate truncated to whole hertz, the product in single precision
// (0.01 s at 44100 Hz is 441 samples, where a double product gives 440.99999) toward zero.
inline std::int64_t BRRampLengthInSamples(float seconds, double sampleRate) {
    const float samples = seconds * static_cast<float>(std::trunc(sampleRate));
    if (!(samples > 0.0f)) return 0;
    if (samples >= 9.0e18f) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(samples);
}
inline float BRRampLengthInSeconds(std::int64_t length, double sampleRate) {
    const double rate = std::trunc(sampleRate);
    return rate > 0 ? static_cast<float>(static_cast<double>(length) / rate) : 0.0f;
}
