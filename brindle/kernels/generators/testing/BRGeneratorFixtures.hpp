#pragma once
// The generator kernels as the table tests see them, and what their nodes send them: a sine table,
// four morph tables, a strike, an audio file for the vocoder.
#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "brindle/internals/BRDSPBase.hpp"
#include "brindle/kernels/BRRampedParameters.hpp"

struct BRGeneratorCase {
    static constexpr AUParameterAddress kNoRampDuration = ~AUParameterAddress{0};
    struct Clamp {
        AUParameterAddress address;
        float value, stored;
    };
    using Sent = std::vector<std::pair<AUParameterAddress, float>>;

    const char* name;
    BRDSPBase* (*factory)(int, double);
    std::span<const BRKernelParameter> parameters;
    AUParameterAddress rampDurationAddress;
    bool playsFromCreation;
    // Sends what the node sends before allocation (false) and after starting (true).
    std::function<void(BRDSPBase&, bool afterAllocation)> prepare;
    std::vector<Clamp> clamps;
    bool rampsFromZero = false;  // every ramp starts at 0, not at its default
    int zeroRamp = -1;           // one ramp that starts at 0
    // Values an unbounded kernel's node sends at the ends of its ranges.
    Sent sentHigh = {}, sentLow = {};
    bool alternateTicks = false;  // each channel takes its own tick of the instrument
};

inline std::vector<float> BRSineCycle(std::uint32_t n, int harmonic = 1) {
    std::vector<float> t(n);
    for (std::uint32_t i = 0; i < n; ++i) t[i] = static_cast<float>(std::sin(2 * M_PI * harmonic * i / n));
    return t;
}

inline void BRSendSineTable(BRDSPBase& k, bool after) {
    if (after) return;
    const auto t = BRSineCycle(4096);
    k.setupWaveform(4096);
    for (std::uint32_t i = 0; i < 4096; ++i) k.setWaveformValue(i, t[i]);
}

// Table i holds harmonic i + 1.
inline void BRSendMorphTables(BRDSPBase& k, bool after) {
    if (after) return;
    for (std::uint32_t w = 0; w < 4; ++w) {
        const auto t = BRSineCycle(2048, static_cast<int>(w) + 1);
        k.setupIndividualWaveform(w, 2048);
        for (std::uint32_t i = 0; i < 2048; ++i) k.setIndividualWaveformValue(w, i, t[i]);
    }
}

inline void BRStrike(BRDSPBase& k, bool after) {
    if (after) k.trigger();
}

// One second of 440 Hz, then one of 660 Hz, handed over as the node does.
inline void BRSendAudioFile(BRDSPBase& k, bool after) {
    if (after) return;
    constexpr std::uint32_t n = 88200;
    auto* data = new float[n];
    for (std::uint32_t i = 0; i < n; ++i)
        data[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * (i < 44100 ? 440.0 : 660.0) * i / 44100.0));
    k.setUpTable(data, n);
    k.setParameter(0, 0.25f, true);
    k.setParameter(1, 1, true);
    k.setParameter(2, 1, true);
}
