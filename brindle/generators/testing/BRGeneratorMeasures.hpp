#pragma once
// Measures of rendered generator output: the magnitude of one partial (Goertzel), and the
// frequency of a partial to a fraction of a cent.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

inline double BRPartial(const std::vector<float>& s, double f, std::size_t from = 0) {
    double re = 0, im = 0;
    const double w = 2 * std::numbers::pi * f / 44100;
    for (std::size_t i = from; i < s.size(); ++i) {
        re += s[i] * std::cos(w * double(i));
        im += s[i] * std::sin(w * double(i));
    }
    return s.size() > from ? std::hypot(re, im) / double(s.size() - from) : 0.0;
}


// The frequency of the strongest partial within `near` × (1 ± `span`), measured on samples
// [from, end): the Hann-windowed spectrum is searched on a grid a quarter of a bin apart and the
// peak placed by a parabola through the log magnitudes around it, which is good to a small
// fraction of a cent over a second of sound.
inline double BRPeakFrequency(const std::vector<float>& s, double rate, double near, double span = 0.06,
                              std::size_t from = 0) {
    const std::size_t n = s.size() > from ? s.size() - from : 0;
    if (n < 16) return 0;
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = s[from + i] * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(n - 1)));
    auto level = [&](double f) {  // log magnitude at f (Goertzel)
        const double w = 2 * std::numbers::pi * f / rate, c = 2 * std::cos(w);
        double a = 0, b = 0;
        for (double v : x) {
            const double y = v + c * a - b;
            b = a;
            a = y;
        }
        return std::log(std::max(a * a + b * b - c * a * b, 1e-300));
    };
    const double step = rate / double(n) / 4;
    const double low = near * (1 - span), high = near * (1 + span);
    double best = low, bestLevel = level(low);
    for (double f = low + step; f <= high; f += step)
        if (const double l = level(f); l > bestLevel) {
            best = f;
            bestLevel = l;
        }
    const double below = level(best - step), above = level(best + step);
    const double curve = below - 2 * bestLevel + above;
    return curve < 0 ? best + step * 0.5 * (below - above) / curve : best;
}

// The distance between two frequencies in cents.
inline double BRCents(double heard, double asked) { return 1200 * std::log2(heard / asked); }
