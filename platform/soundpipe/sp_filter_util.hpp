#pragma once
// Building blocks shared by the kit's filter modules. State and coefficients are double so low
// cut-offs stay accurate in float signal paths; states that decay below audibility are flushed to
// zero so silence never falls into denormal arithmetic, even without flush-to-zero set.
#include "platform/soundpipe/sp_base.hpp"

#include <cmath>
#include <limits>
#include <numbers>

constexpr double SP_PI = std::numbers::pi;

// Cache value of a field no design has used yet: unequal to every value.
constexpr SPFLOAT SP_UNSET = std::numeric_limits<SPFLOAT>::quiet_NaN();

// True when `v` differs from the value the coefficients were last made for, which it then records.
// Combine several with `|` so every cache is updated.
inline bool sp_changed(SPFLOAT v, SPFLOAT& last) {
    if (v == last) return false;
    last = v;
    return true;
}

// The context's sample rate, or the kit's default when the context holds none.
inline double sp_rate(const sp_data* sp) { return sp && sp->sr > 0 ? double(sp->sr) : 44100.0; }

// Below any audible level (-400 dB), far above the denormal range of float and double.
inline double sp_flush(double v) { return std::fabs(v) < 1e-20 ? 0.0 : v; }

// Clamps v into [lo, hi]; NaN goes to lo so a bad field never poisons a filter state.
inline double sp_clampd(double v, double lo, double hi) {
    if (!(v >= lo)) return lo;
    return v > hi ? hi : v;
}

// Frequencies handed to a design: at least `lo`, at most just below Nyquist, where the
// tangent prewarp and the pole radii stay finite.
inline double sp_clamp_hz(double hz, double sr, double lo = 1.0) { return sp_clampd(hz, lo, 0.49 * sr); }

// Tangent prewarp of a frequency for bilinear and zero-delay-feedback designs.
inline double sp_prewarp(double hz, double sr) { return std::tan(SP_PI * hz / sr); }

// Rational tanh: within 1e-6 for |x| < 3, 1e-4 beyond, and exactly bounded by +-1.
inline double sp_tanh(double x) {
    if (x > 4.97) return 1.0;
    if (x < -4.97) return -1.0;
    const double x2 = x * x;
    return x * (135135.0 + x2 * (17325.0 + x2 * (378.0 + x2))) /
           (135135.0 + x2 * (62370.0 + x2 * (3150.0 + 28.0 * x2)));
}

// Saturating drive: tanh(d*x)/tanh(d) keeps a full-scale peak at full scale and grows more
// distorted with d; a drive near zero is the identity. Inside a feedback loop use `soft`,
// tanh(d*x)/d, whose unity slope leaves the small-signal loop gain alone, and apply `makeup`
// after the loop.
struct sp_drive_shape {
    double d = 0.0, makeup = 1.0;
    void set(double drive) {
        d = drive > 1e-4 ? drive : 0.0;
        makeup = d > 0.0 ? d / std::tanh(d) : 1.0;
    }
    double soft(double x) const { return d > 0.0 ? sp_tanh(d * x) / d : x; }
    double operator()(double x) const { return soft(x) * makeup; }
};

// Second-order section given by its transfer function H(z) = B(z)/A(z), run as a trapezoidal
// state-variable filter (after Simper). Any stable biquad maps onto one; unlike the direct forms,
// its states stay of signal size when coefficients jump, so sweeps and ramps never kick it.
struct sp_biquad {
    double a1 = 0.0, a2 = 0.0, a3 = 0.0;  // integrator gains
    double m0 = 1.0, m1 = 0.0, m2 = 0.0;  // mix of input, band and low outputs
    double ic1 = 0.0, ic2 = 0.0;

    // H(z) = (nb0 + nb1 z^-1 + nb2 z^-2) / (na0 + na1 z^-1 + na2 z^-2), poles inside the unit circle.
    void set(double nb0, double nb1, double nb2, double na0, double na1, double na2) {
        const double inv = 1.0 / na0;
        const double b0 = nb0 * inv, b1 = nb1 * inv, b2 = nb2 * inv, d1 = na1 * inv, d2 = na2 * inv;
        // Bilinear image of s^2 + k g s + g^2 scaled by d = 1 + g k + g^2.
        const double g2 = (1.0 + d1 + d2) / (1.0 - d1 + d2);
        const double g = std::sqrt(g2);
        const double d = 4.0 / (1.0 - d1 + d2);
        a1 = 1.0 / d;
        a2 = g * a1;
        a3 = g * a2;
        // Numerator as input, band g(1 - z^-2) and low g^2(1 + z^-1)^2 over the common denominator.
        m0 = d * (b0 - b1 + b2) * 0.25;
        m2 = d * (b0 + b1 + b2) / (4.0 * g2) - m0;
        m1 = (d * (b0 - m0) - m2 * g2) / g;
    }
    double tick(double v0) {
        const double v3 = v0 - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        // Both states at once: zeroing one alone would kick a lightly damped section.
        if (std::fabs(ic1) + std::fabs(ic2) < 1e-20) ic1 = ic2 = 0.0;
        return sp_flush(m0 * v0 + m1 * v1 + m2 * v2);
    }
};

// First-order section y = b0 x + b1 x1 + c y1. Its one state is the output itself, so it takes
// coefficient jumps without a kick, and it is cheap enough for every channel of a chain.
struct sp_first_order {
    double b0 = 1.0, b1 = 0.0, c = 0.0;
    double x1 = 0.0, y1 = 0.0;
    double tick(double x) {
        const double y = sp_flush(b0 * x + b1 * x1 + c * y1);
        x1 = x;
        y1 = y;
        return y;
    }
    // Bilinear high-pass: zero at DC, unity at Nyquist, half power at `hz`.
    void setHighPass(double hz, double sr) {
        const double t = sp_prewarp(sp_clamp_hz(hz, sr), sr);
        c = (1.0 - t) / (1.0 + t);
        b0 = 0.5 * (1.0 + c);
        b1 = -b0;
    }
};

// Trapezoidal one-pole low-pass (zero-delay-feedback form); g is the prewarped cut-off.
struct sp_tpt_onepole {
    double G = 0.5;  // g / (1 + g)
    double s = 0;
    void setG(double g) { G = g / (1.0 + g); }
    // The part of the output that does not depend on the present input: y = G*x + hold().
    double hold() const { return s * (1.0 - G); }
    double lp(double x) {
        const double v = (x - s) * G;
        const double y = sp_flush(v + s);
        s = sp_flush(y + v);
        return y;
    }
    double hp(double x) { return x - lp(x); }
};

// N trapezoidal one-poles with global feedback, as in a transistor ladder. The loop is solved
// linearly; the feedback then goes through `fb` and the ladder's input through `in`. A bounded
// `fb` lets resonance beyond the onset of self-oscillation settle at a finite amplitude. `k` is
// the loop gain (4 is the onset at the stages' cut-off for four stages).
template <int N>
struct sp_ladder {
    sp_tpt_onepole st[N];
    void setG(double g) {
        for (auto& s : st) s.setG(g);
    }
    template <class Fb, class In>
    double tick(double x, double k, Fb fb, In in) {
        const double G = st[0].G;
        double S = 0.0, GN = 1.0;
        for (auto& s : st) {
            S = S * G + s.hold();
            GN *= G;
        }
        const double y = (GN * x + S) / (1.0 + k * GN);
        double u = in(x - k * fb(y));
        for (auto& s : st) u = s.lp(u);
        return u;
    }
};

inline double sp_identity(double x) { return x; }

// Allocation helpers for the create/destroy protocol.
template <class M>
int sp_module_create(M** m) {
    if (!m) return SP_NOT_OK;
    *m = new M{};
    return SP_OK;
}

template <class M>
int sp_module_destroy(M** m) {
    if (!m || !*m) return SP_NOT_OK;
    delete *m;
    *m = nullptr;
    return SP_OK;
}
