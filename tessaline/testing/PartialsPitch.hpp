#pragma once
// The pitch of a recorded or stored note, read from its partials: a steady stretch (from 0.1 s,
// up to half a second) under a Hann window, zero-padded to eight times its length and
// transformed; the peak within a semitone of each of the first four harmonics of `expected`,
// placed by a parabola through the log magnitudes; the partials within 30 dB of the strongest
// count. A period measure (autocorrelation) or the strongest partial alone misreads a piano,
// whose partials run sharp of their harmonics, and can jump an octave. The sound generator tunes
// its notes by this and the tests check the shipped samples with it.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/accelerate/kiss_fftr.hpp"

struct PartialsPitch {
    double cents = 0;   // the median of the strong partials' offsets from their harmonics
    double spread = 0;  // the highest offset less the lowest: partials that disagree (a chorus)
    int strong = 0;     // the partials that count; 0 when the note gave nothing to measure
    bool measured() const { return strong > 0; }
};

inline PartialsPitch partialsPitch(const float* x, std::size_t count, double expected, double sampleRate = 44100) {
    PartialsPitch out;
    const auto from = static_cast<std::size_t>(0.1 * sampleRate);
    if (expected <= 0 || count < from) return out;
    const std::size_t n = std::min(count - from, static_cast<std::size_t>(0.5 * sampleRate));
    if (n < static_cast<std::size_t>(0.05 * sampleRate)) return out;
    std::size_t size = 1;
    while (size < 8 * n) size *= 2;
    std::vector<float> in(size, 0.0f);
    for (std::size_t i = 0; i < n; ++i)
        in[i] = static_cast<float>(x[from + i] * (0.5 - 0.5 * std::cos(2 * M_PI * (double(i) + 0.5) / double(n))));
    std::vector<kiss_fft_cpx> bins(size / 2 + 1);
    kiss_fftr_cfg cfg = kiss_fftr_alloc(static_cast<int>(size), 0, nullptr, nullptr);
    if (!cfg) return out;
    kiss_fftr(cfg, in.data(), bins.data());
    kiss_fftr_free(cfg);
    auto level = [&](std::size_t k) {
        return 0.5 * std::log(double(bins[k].r) * bins[k].r + double(bins[k].i) * bins[k].i + 1e-30);
    };

    const double binHz = sampleRate / double(size), semitone = std::exp2(1.0 / 12);
    struct Partial {
        double cents, level;
    };
    std::vector<Partial> partials;
    for (int h = 1; h <= 4; ++h) {
        const double place = h * expected;
        const auto lo = static_cast<std::size_t>(std::ceil(place / semitone / binHz));
        const auto hi = static_cast<std::size_t>(std::floor(place * semitone / binHz));
        if (lo < 1 || hi + 1 >= bins.size()) break;
        std::size_t best = lo;
        for (std::size_t k = lo; k <= hi; ++k)
            if (level(k) > level(best)) best = k;
        if (best == lo || best == hi) continue;  // the peak lies outside the semitone
        const double a = level(best - 1), b = level(best), c = level(best + 1);
        const double shift = (a - 2 * b + c) < 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0;
        partials.push_back({1200 * std::log2((double(best) + shift) * binHz / place), b});
    }
    if (partials.empty()) return out;
    double strongest = partials.front().level;
    for (const Partial& p : partials) strongest = std::max(strongest, p.level);
    std::vector<double> cents;
    for (const Partial& p : partials)
        if (p.level >= strongest - 30 * std::log(10.0) / 20) cents.push_back(p.cents);
    std::sort(cents.begin(), cents.end());
    const std::size_t m = cents.size();
    out.cents = m % 2 ? cents[m / 2] : 0.5 * (cents[m / 2 - 1] + cents[m / 2]);
    out.spread = cents.back() - cents.front();
    out.strong = static_cast<int>(m);
    return out;
}

inline PartialsPitch partialsPitch(const std::vector<float>& x, double expected, double sampleRate = 44100) {
    return partialsPitch(x.data(), x.size(), expected, sampleRate);
}
