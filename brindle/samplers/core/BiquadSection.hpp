#pragma once

namespace BrindleCore {

// One second-order low-pass section of the voice filters, in double precision. Results are
// rounded to single precision before they enter the history.
struct BiquadSection {
    double a0 = 0, a1 = 0, a2 = 0, b1 = 0, b2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    float process(float x) {
        double y = a0 * x + a1 * x1 + a2 * x2 - b1 * y1 - b2 * y2;
        float out = static_cast<float>(y);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = out;
        return out;
    }
    void clear() { x1 = x2 = y1 = y2 = 0; }
    void copyCoefficients(const BiquadSection& o) {
        a0 = o.a0, a1 = o.a1, a2 = o.a2, b1 = o.b1, b2 = o.b2;
    }

    // The shared low-pass recipe for theta = 2 pi phi and damping k; its DC gain is exactly 1.
    void setRecipe(double cosTheta, double k) {
        double beta = 0.5 * (1.0 - k) / (1.0 + k);
        double gamma = (0.5 + beta) * cosTheta;
        double alpha = (0.5 + beta - gamma) / 4.0;
        a0 = a2 = 2.0 * alpha;
        a1 = 4.0 * alpha;
        b1 = -2.0 * gamma;
        b2 = 2.0 * beta;
    }

    // Sine of 2 pi phase from the filters' shared 2048-entry table.
    static double tableSin(double phase);
    static double tableCos(double phase) { return tableSin(phase + 0.25); }
};

// Cutoffs below this many hertz are raised to it.
inline constexpr double filterMinimumCutoff = 12.0;
// Also maps a cutoff that is not a number to the floor.
inline double atLeastMinimumCutoff(double hz) { return hz > filterMinimumCutoff ? hz : filterMinimumCutoff; }
// Resonance limited to [0.1, 10]; a value that is not a number takes the lower bound.
inline double limitResonance(double r) { return r > 0.1f ? (r < 10.0 ? r : 10.0) : static_cast<double>(0.1f); }

}  // namespace BrindleCore
