#pragma once
// Signal blocks shared by the built-in units: a biquad of the audio-EQ cookbook (double state,
// coefficients made on the control side of a cycle), a one-pole low-pass, a delay line with
// linear interpolation, and decibel conversions. Nothing here allocates once it is prepared.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace aubuiltin {

inline double dbToGain(double db) { return std::pow(10.0, db / 20.0); }
inline double gainToDb(double gain) { return gain > 1e-6 ? 20.0 * std::log10(gain) : -120.0; }

struct Biquad {
    enum class Kind { lowPass, highPass, bandPass, lowShelf, highShelf, peaking };
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;

    // Frequencies are held between 1 Hz and just below half the rate; q above 0.
    void design(Kind kind, double sampleRate, double frequency, double q, double gainDb = 0) {
        const double f = std::clamp(frequency, 1.0, 0.49 * sampleRate);
        q = std::max(q, 1e-3);
        const double w = 2 * std::numbers::pi * f / sampleRate, cw = std::cos(w), sw = std::sin(w);
        const double alpha = sw / (2 * q), A = std::pow(10.0, gainDb / 40.0);
        double n0 = 1, n1 = 0, n2 = 0, d0 = 1, d1 = 0, d2 = 0;
        switch (kind) {
            case Kind::lowPass: n0 = (1 - cw) / 2, n1 = 1 - cw, n2 = n0, d0 = 1 + alpha, d1 = -2 * cw, d2 = 1 - alpha; break;
            case Kind::highPass: n0 = (1 + cw) / 2, n1 = -(1 + cw), n2 = n0, d0 = 1 + alpha, d1 = -2 * cw, d2 = 1 - alpha; break;
            case Kind::bandPass: n0 = alpha, n1 = 0, n2 = -alpha, d0 = 1 + alpha, d1 = -2 * cw, d2 = 1 - alpha; break;
            case Kind::peaking:
                n0 = 1 + alpha * A, n1 = -2 * cw, n2 = 1 - alpha * A, d0 = 1 + alpha / A, d1 = -2 * cw, d2 = 1 - alpha / A;
                break;
            case Kind::lowShelf: {
                const double s = 2 * std::sqrt(A) * alpha;
                n0 = A * ((A + 1) - (A - 1) * cw + s), n1 = 2 * A * ((A - 1) - (A + 1) * cw),
                n2 = A * ((A + 1) - (A - 1) * cw - s), d0 = (A + 1) + (A - 1) * cw + s,
                d1 = -2 * ((A - 1) + (A + 1) * cw), d2 = (A + 1) + (A - 1) * cw - s;
                break;
            }
            case Kind::highShelf: {
                const double s = 2 * std::sqrt(A) * alpha;
                n0 = A * ((A + 1) + (A - 1) * cw + s), n1 = -2 * A * ((A - 1) + (A + 1) * cw),
                n2 = A * ((A + 1) + (A - 1) * cw - s), d0 = (A + 1) - (A - 1) * cw + s,
                d1 = 2 * ((A - 1) - (A + 1) * cw), d2 = (A + 1) - (A - 1) * cw - s;
                break;
            }
        }
        b0 = n0 / d0, b1 = n1 / d0, b2 = n2 / d0, a1 = d1 / d0, a2 = d2 / d0;
    }
    // Transposed direct form II.
    float process(float x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        if (std::fabs(z1) < 1e-20) z1 = 0;
        if (std::fabs(z2) < 1e-20) z2 = 0;
        return static_cast<float>(y);
    }
    void reset() { z1 = z2 = 0; }
};

struct OnePoleLowPass {
    double a = 0, y = 0;
    void design(double sampleRate, double cutoff) {
        const double f = std::clamp(cutoff, 1.0, 0.49 * sampleRate);
        a = std::exp(-2 * std::numbers::pi * f / sampleRate);
    }
    float process(float x) {
        y = x + a * (y - x);
        if (std::fabs(y) < 1e-20) y = 0;
        return static_cast<float>(y);
    }
    void reset() { y = 0; }
};

// A circular delay of a capacity fixed when it is prepared.
struct DelayLine {
    std::vector<float> buffer;
    std::size_t write = 0;
    void prepare(std::size_t capacity) {
        buffer.assign(std::max<std::size_t>(capacity, 2), 0.0f);
        write = 0;
    }
    void push(float x) {
        buffer[write] = x;
        write = write + 1 == buffer.size() ? 0 : write + 1;
    }
    // The sample pushed `delay` samples ago (1 is the last one), interpolated, held in range.
    float read(double delay) const {
        const double d = std::clamp(delay, 1.0, static_cast<double>(buffer.size() - 1));
        const auto whole = static_cast<std::size_t>(d);
        const double frac = d - static_cast<double>(whole);
        const std::size_t n = buffer.size();
        const float a = buffer[(write + n - whole) % n];
        const float b = buffer[(write + n - whole - 1) % n];
        return static_cast<float>(a + (b - a) * frac);
    }
    void clear() { std::fill(buffer.begin(), buffer.end(), 0.0f); }
};

}  // namespace aubuiltin
