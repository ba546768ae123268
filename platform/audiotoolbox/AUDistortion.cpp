/*
 * Sends each sample through an echo comb, a sample-and-hold with rounding, a polynomial, ring
 * modulation and a tanh clip, in that fixed order. The variable s carries the running signal,
 * while x keeps the dry input for the last blend. Comb and hold state belong to one channel; the
 * two oscillator phases are common to all of them. prepare sizes and clears this state before
 * process may use it.
 */
#include "platform/audiotoolbox/AUDistortion.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

using U = AudioUnitParameterUnit;

AUDistortion::AUDistortion(const AudioComponentDescription& desc, AudioComponentInstantiationOptions options)
    : AUBuiltInEffect(desc, options,
                      {{0, "delay", "Delay", 0.1f, 500, 0.1f, U::Milliseconds},
                       {1, "decay", "Decay", 0.1f, 50, 1, U::Rate},
                       {2, "delayMix", "Delay Mix", 0, 100, 50, U::Percent},
                       {3, "decimation", "Decimation", 0, 100, 50, U::Percent},
                       {4, "rounding", "Rounding", 0, 100, 0, U::Percent},
                       {5, "decimationMix", "Decimation Mix", 0, 100, 50, U::Percent},
                       {6, "linearTerm", "Linear Term", 0, 100, 50, U::Percent},
                       {7, "squaredTerm", "Squared Term", 0, 100, 50, U::Percent},
                       {8, "cubicTerm", "Cubic Term", 0, 100, 50, U::Percent},
                       {9, "polynomialMix", "Polynomial Mix", 0, 100, 50, U::Percent},
                       {10, "ringModFreq1", "Ring Mod Freq1", 0.5f, 8000, 100, U::Hertz},
                       {11, "ringModFreq2", "Ring Mod Freq2", 0.5f, 8000, 100, U::Hertz},
                       {12, "ringModBalance", "Ring Mod Balance", 0, 100, 50, U::Percent},
                       {13, "ringModMix", "Ring Mod Mix", 0, 100, 0, U::Percent},
                       {14, "softClipGain", "Soft Clip Gain", -80, 20, -6, U::Decibels},
                       {15, "finalMix", "Final Mix", 0, 100, 50, U::Percent}}) {}

void AUDistortion::prepare(double sampleRate, UInt32 channels, AUAudioFrameCount) {
    channels_.assign(channels, {});
    // Half a second matches the longest delay, 500 ms, plus a small margin.
    for (auto& c : channels_) c.comb.prepare(static_cast<std::size_t>(0.5 * sampleRate) + 4);
    phase1_ = phase2_ = 0;
}

void AUDistortion::process(const float* const* in, float* const* out, UInt32 channels, AUAudioFrameCount frames) {
    const double rate = sampleRate();
    auto pct = [this](std::size_t i) { return value(i) / 100.0; };
    // A decay of 4 feeds back 0.75 and 50 gives 0.98; a decay of 0.1 would give −9, which the max
    // turns into 0.
    const double delay = std::max(1.0, value(0) * 0.001 * rate), feedback = std::max(0.0, 1.0 - 1.0 / value(1));
    const double delayMix = pct(2), decimationMix = pct(5), polyMix = pct(9), ringMix = pct(13), finalMix = pct(15);
    // At 50 %, 31 · 0.5 = 15.5 rounds to 16, so a value is held for 17 samples; at 0 % hold is 1
    // and every sample is taken afresh.
    const auto hold = static_cast<std::uint32_t>(1 + std::lround(31 * pct(3)));
    // Steps per unit of amplitude: 32768 at 0 % rounding, but 1 at 100 %, where a signal within ±1
    // can become just −1, 0 or 1.
    const double steps = std::pow(2.0, 15.0 - 15.0 * pct(4));  // 16 − 15·rounding bits
    const double lin = pct(6), sq = pct(7), cub = pct(8), balance = pct(12);
    const double clipGain = aubuiltin::dbToGain(value(14));
    const double inc1 = 2 * std::numbers::pi * value(10) / rate, inc2 = 2 * std::numbers::pi * value(11) / rate;
    for (AUAudioFrameCount i = 0; i < frames; ++i) {
        // Computed once per frame, outside the channel loop, so the channels stay in phase.
        const double ring = (1 - balance) * std::sin(phase1_) + balance * std::sin(phase2_);
        phase1_ = std::fmod(phase1_ + inc1, 2 * std::numbers::pi);
        phase2_ = std::fmod(phase2_ + inc2, 2 * std::numbers::pi);
        for (UInt32 c = 0; c < channels; ++c) {
            Channel& ch = channels_[c];
            const double x = in[c][i];
            double s = x;
            const double echo = ch.comb.read(delay);
            ch.comb.push(static_cast<float>(s + feedback * echo));
            s = s * (1 - delayMix) + echo * delayMix;
            if (ch.holdCount == 0) ch.held = static_cast<float>(std::round(s * steps) / steps);
            // The modulo also brings the count back into range after hold has been lowered.
            ch.holdCount = (ch.holdCount + 1) % hold;
            s = s * (1 - decimationMix) + ch.held * decimationMix;
            // Multiplying by |s| instead of squaring keeps the sign, so the curve stays odd and
            // adds no offset to a symmetric signal.
            const double poly = lin * s + sq * s * std::fabs(s) + cub * s * s * s;
            s = s * (1 - polyMix) + poly * polyMix;
            s = s * (1 - ringMix) + s * ring * ringMix;
            s = std::tanh(s * clipGain);
            out[c][i] = static_cast<float>(x * (1 - finalMix) + s * finalMix);
        }
    }
}
