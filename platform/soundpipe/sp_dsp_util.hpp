#pragma once
// Small building blocks shared by the kit's modules: denormal flushing, a power-of-two delay
// line, one-pole coefficients and a biquad section. Everything allocates only in `alloc`.
#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/soundpipe/sp_base.hpp"

constexpr double SP_PI = 3.14159265358979323846;
constexpr double SP_TWOPI = 2.0 * SP_PI;

// Recursive states that decay toward zero are flushed well above the denormal range, so a module
// that falls silent never drops into slow subnormal arithmetic (tests run without FTZ/DAZ).
inline SPFLOAT sp_flush(SPFLOAT x) { return std::fabs(x) < 1e-20f ? 0.0f : x; }
inline double sp_flush(double x) { return std::fabs(x) < 1e-30 ? 0.0 : x; }

template <typename T>
inline T sp_clamp(T x, T lo, T hi) {
    return x < lo ? lo : (x > hi ? hi : x);
}

// Circular delay memory. `read(d)` returns the sample written d writes ago (d = 1 is the latest),
// so "y = read(D); write(x + g * y)" is a loop of D samples.
struct sp_delay_line {
    std::vector<SPFLOAT> buf;
    std::size_t mask = 0;
    std::size_t w = 0;

    // Room for delays up to `maxDelay` samples (plus interpolation neighbours).
    void alloc(std::size_t maxDelay) {
        std::size_t n = 4;
        while (n < maxDelay + 4) n <<= 1;
        buf.assign(n, 0.0f);
        mask = n - 1;
        w = 0;
    }
    void clear() {
        for (auto& v : buf) v = 0.0f;
        w = 0;
    }
    // Largest delay `read_linear` accepts.
    double max_delay() const { return buf.empty() ? 0.0 : static_cast<double>(mask - 2); }
    void write(SPFLOAT x) {
        buf[w] = x;
        w = (w + 1) & mask;
    }
    SPFLOAT read(std::size_t d) const { return buf[(w - d) & mask]; }
    // Fractional delay (linear interpolation, which never gains: safe inside feedback loops).
    // d is clamped to [1, max_delay()].
    SPFLOAT read_linear(double d) const {
        d = sp_clamp(d, 1.0, max_delay());
        auto i = static_cast<std::size_t>(d);
        auto f = static_cast<SPFLOAT>(d - static_cast<double>(i));
        SPFLOAT a = read(i);
        SPFLOAT b = read(i + 1);
        return a + f * (b - a);
    }
};

// Pole of a one-pole low-pass whose -3 dB point is at `freq` (the classic "tone" design); valid
// for any positive frequency, including above Nyquist.
inline double sp_onepole_coef(double freq, double sr) {
    double b = 2.0 - std::cos(SP_TWOPI * freq / sr);
    return b - std::sqrt(b * b - 1.0);
}

// Transposed direct form II biquad, normalised so a0 = 1.
struct sp_biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;

    SPFLOAT tick(SPFLOAT xin) {
        double x = xin;
        double y = b0 * x + z1;
        z1 = sp_flush(b1 * x - a1 * y + z2);
        z2 = sp_flush(b2 * x - a2 * y);
        return static_cast<SPFLOAT>(y);
    }
    void clear() { z1 = z2 = 0; }
    // Peaking equaliser (bilinear design with the bandwidth given as Q).
    void set_peaking(double freq, double gainDb, double q, double sr) {
        double f = sp_clamp(freq, 1.0, 0.49 * sr);
        double A = std::pow(10.0, gainDb / 40.0);
        double w = SP_TWOPI * f / sr;
        double alpha = std::sin(w) / (2.0 * q);
        double c = std::cos(w);
        double a0 = 1.0 + alpha / A;
        b0 = (1.0 + alpha * A) / a0;
        b1 = -2.0 * c / a0;
        b2 = (1.0 - alpha * A) / a0;
        a1 = -2.0 * c / a0;
        a2 = (1.0 - alpha / A) / a0;
    }
};
