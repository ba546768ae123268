/*
 * Feeds the averaged input into eight delay lines whose outputs are mixed and fed back, forming
 * the reverb tail. Each block first calls design, which turns the parameters into line lengths,
 * gains and damping but returns early while they are unchanged. A redesign leaves the delay
 * contents and filter states alone, so the tail carries on; prepare is what resizes the lines and
 * resets the filters.
 */
#include "platform/audiotoolbox/AUReverb2.hpp"

#include <cmath>

using U = AudioUnitParameterUnit;

AUReverb2::AUReverb2(const AudioComponentDescription& desc, AudioComponentInstantiationOptions options)
    : AUBuiltInEffect(desc, options,
                      {{0, "dryWetMix", "Dry Wet Mix", 0, 100, 100, U::Percent},
                       {1, "gain", "Gain", -20, 20, 0, U::Decibels},
                       {2, "minDelayTime", "Min Delay Time", 0.0001f, 1, 0.008f, U::Seconds},
                       {3, "maxDelayTime", "Max Delay Time", 0.0001f, 1, 0.05f, U::Seconds},
                       {4, "decayTimeAt0Hz", "Decay Time At 0 Hz", 0.001f, 20, 1, U::Seconds},
                       {5, "decayTimeAtNyquist", "Decay Time At Nyquist", 0.001f, 20, 0.5f, U::Seconds},
                       {6, "randomizeReflections", "Randomize Reflections", 1, 1000, 1, U::Generic}}) {}

void AUReverb2::prepare(double sampleRate, UInt32, AUAudioFrameCount) {
    // The longest delay is 1 s and the jitter stretches it to at most 1.15 s, so 1.2 s of room is
    // enough: 57604 samples at 48 kHz.
    for (auto& l : lines_) l.prepare(static_cast<std::size_t>(1.2 * sampleRate) + 4);
    for (auto& d : damping_) d.reset();
    // The five parameters have positive minimums, so -1 matches none of them and forces a redesign
    // at the new rate.
    designedFor_.fill(-1);
}

void AUReverb2::design() {
    const std::array<float, 5> now{value(2), value(3), value(4), value(5), value(6)};
    if (now == designedFor_) return;
    designedFor_ = now;
    const double rate = sampleRate();
    // Sorting the two times lets the minimum be set above the maximum.
    const double shortest = std::min(now[0], now[1]), longest = std::max(now[0], now[1]);
    std::uint32_t seed = static_cast<std::uint32_t>(std::lround(now[4])) * 2654435761u;
    for (std::size_t i = 0; i < kLines; ++i) {
        // With 0.008 s and 0.05 s the ratio is 6.25, so each line is about 1.3 times as long as
        // the one before.
        double seconds = shortest * std::pow(longest / shortest, static_cast<double>(i) / (kLines - 1));
        if (now[4] > 1) {
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits give a fraction from 0 to just below 1, hence a factor from 0.85 to
            // just below 1.15.
            seconds *= 0.85 + 0.3 * (seed >> 8) / 16777216.0;
        }
        lengths_[i] = std::clamp(seconds * rate, 1.0, static_cast<double>(lines_[i].buffer.size() - 2));
        // Based on the jittered length, so the decay time holds for each line. A line of 384
        // samples at 48 kHz with a 1 s decay gets 10^-0.024, about 0.946 per pass.
        const double low = std::pow(10.0, -3.0 * lengths_[i] / (now[2] * rate));
        const double high = std::pow(10.0, -3.0 * lengths_[i] / (now[3] * rate));
        gains_[i] = low;
        // A one-pole with unity at 0 Hz whose Nyquist gain is high/low.
        const double k = std::min(1.0, high / low);
        const double a = (1 - k) / (1 + k);
        damping_[i].a = a;
    }
}

void AUReverb2::process(const float* const* in, float* const* out, UInt32 channels, AUAudioFrameCount frames) {
    design();
    const double mix = value(0) / 100.0, wetGain = aubuiltin::dbToGain(value(1));
    const double scale = 1.0 / std::sqrt(static_cast<double>(kLines));
    for (AUAudioFrameCount i = 0; i < frames; ++i) {
        double input = 0;
        for (UInt32 c = 0; c < channels; ++c) input += in[c][i];
        input /= std::max<UInt32>(channels, 1);
        std::array<double, kLines> taps;
        double sum = 0;
        // All lines are read before any is pushed, because the feedback of each needs the sum of
        // all eight.
        for (std::size_t l = 0; l < kLines; ++l) {
            taps[l] = damping_[l].process(lines_[l].read(lengths_[l])) * gains_[l];
            sum += taps[l];
        }
        double left = 0, right = 0;
        for (std::size_t l = 0; l < kLines; ++l) {
            (l % 2 ? right : left) += taps[l];
            // Subtracting a quarter of the sum keeps the total energy: eight taps of 1 become
            // eight of -1. Loss therefore comes from the gains and damping alone.
            const double fed = taps[l] - (2.0 / kLines) * sum + ((l % 2) ? -input : input);
            lines_[l].push(static_cast<float>(fed));
        }
        left *= scale * wetGain, right *= scale * wetGain;
        for (UInt32 c = 0; c < channels; ++c) {
            const double wet = channels == 1 ? (left + right) * 0.5 : (c % 2 ? right : left);
            out[c][i] = static_cast<float>(in[c][i] * (1 - mix) + wet * mix);
        }
    }
}
