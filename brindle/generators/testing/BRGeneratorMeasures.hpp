#pragma once
// Measures of rendered generator output: the magnitude of one partial (Goertzel).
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

