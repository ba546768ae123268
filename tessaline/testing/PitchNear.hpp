#pragma once
// The pitch of a steady, plain tone (the tests' sines and test sounds; a recorded or stored note
// is measured by its partials, PartialsPitch.hpp): the fundamental near `expected` Hz (within two
// semitones) from the normalised autocorrelation of x[from, from + n), refined by a parabola
// through the best lag; 0 when the note is too short or nothing periodic is there.
#include <cmath>
#include <cstddef>
#include <vector>

inline double pitchNear(const std::vector<float>& x, std::size_t from, std::size_t n, double expected,
                        double sampleRate = 44100) {
    const double period = sampleRate / expected, span = std::pow(2.0, 2.0 / 12);
    const auto lo = static_cast<std::size_t>(std::fmax(2.0, std::floor(period / span)));
    const auto hi = static_cast<std::size_t>(std::ceil(period * span)) + 1;
    if (from + n + hi + 2 > x.size()) return 0;
    std::vector<double> r(hi + 2, 0);
    for (std::size_t lag = lo - 1; lag <= hi + 1; ++lag) {
        double c = 0, e1 = 0, e2 = 0;
        for (std::size_t i = from; i < from + n; ++i) {
            c += double(x[i]) * x[i + lag];
            e1 += double(x[i]) * x[i];
            e2 += double(x[i + lag]) * x[i + lag];
        }
        r[lag] = e1 > 0 && e2 > 0 ? c / std::sqrt(e1 * e2) : 0;
    }
    std::size_t best = lo;
    for (std::size_t lag = lo; lag <= hi; ++lag)
        if (r[lag] > r[best]) best = lag;
    if (r[best] < 0.5) return 0;
    const double a = r[best - 1], b = r[best], c = r[best + 1];
    const double shift = (a - 2 * b + c) != 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0;
    return sampleRate / (double(best) + shift);
}
