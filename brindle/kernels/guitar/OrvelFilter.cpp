/*
 * Computes low-pass coefficients already divided by a0 = 1 + sin w; c0 + c1 + c2 equals 1 + d1 +
 * d2, which gives a gain of 1 at DC.
 */
#include "brindle/kernels/guitar/OrvelFilter.hpp"

#include <numbers>

void OrvelFilter::calc_filter_coeffs(double frequency, double sampleRate) {
    const double w = 2.0 * std::numbers::pi * frequency / sampleRate;
    const double s = std::sin(w), c = std::cos(w);
    const double a0 = 1.0 + s;
    c0 = c2 = static_cast<float>((1.0 - c) / 2.0 / a0);
    c1 = static_cast<float>((1.0 - c) / a0);
    d1 = static_cast<float>(-2.0 * c / a0);
    d2 = static_cast<float>((1.0 - s) / a0);
}
