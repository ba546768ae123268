/*
 * Measures the equaliser's gain in decibels and compares it with the analogue curves its design
 * follows. Further tests check the gains at the centre and shelf ends, the flat default, the full
 * cut, and behaviour with extreme settings.
 */
#include "platform/soundpipe/sp_pareq.hpp"
#include "platform/soundpipe/testing/sp_filter_measure.hpp"

using ParEq = SpFilter<sp_pareq, sp_pareq_create, sp_pareq_init, sp_pareq_compute, sp_pareq_destroy>;

// Analogue prototypes of the cookbook peak and shelves, A = sqrt(v), at f / fc = x.
static double pareqDb(int mode, double v, double q, double x) {
    using c = std::complex<double>;
    const double a = std::sqrt(v), ra = std::sqrt(a);
    // Frequency relative to fc on the imaginary axis. At x = 1, s * s is -1: the peak gives a * a
    // = v, and for the shelves numerator and denominator have equal size, leaving a = sqrt(v).
    const c s(0, x);
    c h;
    if (mode == 0) h = (s * s + s * (a / q) + 1.0) / (s * s + s / (a * q) + 1.0);
    if (mode == 1) h = a * (s * s + s * (ra / q) + a) / (a * s * s + s * (ra / q) + 1.0);
    if (mode == 2) h = a * (a * s * s + s * (ra / q) + 1.0) / (s * s + s * (ra / q) + a);
    return spDb(std::abs(h));
}

TEST(sp_pareq, PeakAndShelvesFollowTheirCurves) {
    struct Case {
        int mode;
        double fc, v, q;
    } cases[] = {{0, 1000, 4, 0.707}, {0, 1000, 0.25, 0.707}, {0, 500, 10, 2},  {0, 2000, 0.1, 0.3},
                 {1, 1000, 4, 0.707}, {1, 200, 0.1, 0.707},   {1, 500, 10, 1.5}, {2, 1000, 4, 0.707},
                 {2, 2000, 0.25, 2},  {2, 300, 10, 0.5}};
    for (auto c : cases) {
        for (double x : {0.125, 0.5, 1.0, 1.5, 3.0}) {
            ParEq f;
            f->mode = float(c.mode);
            f->fc = float(c.fc);
            f->v = float(c.v);
            f->q = float(c.q);
            // The digital curve bends away from the analogue one well above the centre.
            EXPECT_NEAR(spGainDb(f, c.fc * x), pareqDb(c.mode, c.v, c.q, x), x > 2 ? 0.6 : 0.25)
                << "mode " << c.mode << " fc " << c.fc << " v " << c.v << " q " << c.q << " at x " << x;
        }
    }
}

TEST(sp_pareq, GainAtTheCentreAndShelfEnds) {
    // With v = 4 a full boost is 20 * log10(4) = 12.04 dB and a shelf's corner half of that, 6.02.
    // fc and q keep their defaults, 1000 Hz and 0.707.
    struct Case {
        int mode;
        double f, db;
    } cases[] = {{0, 1000, 12.04}, {0, 20, 0.0}, {0, 15000, 0.0}, {1, 20, 12.04}, {1, 1000, 6.02},
                 {1, 15000, 0.0},  {2, 20, 0.0}, {2, 1000, 6.02}, {2, 18000, 12.04}};
    for (auto c : cases) {
        ParEq f;
        f->mode = float(c.mode);
        f->v = 4;
        EXPECT_NEAR(spGainDb(f, c.f), c.db, 0.3) << "mode " << c.mode << " at " << c.f;
    }
    ParEq flat;
    EXPECT_NEAR(spGainDb(flat, 1000), 0.0, 0.01) << "defaults are flat";
    ParEq cut;
    cut->v = 0;
    // The design holds v to at least 1e-8, or -160 dB, so the cut is very deep but finite; -60 is
    // a loose bound.
    EXPECT_LT(spGainDb(cut, 1000), -60.0) << "gain 0 cuts the centre";
}

TEST(sp_pareq, StableSilentAndAllocationFreeAtExtremes) {
    // Takes in values outside the useful range: mode 7 acts as a peak, while gain -1 and q 0 are
    // raised to their lower limits.
    spExpectStable<ParEq>({{&sp_pareq::mode, {0, 1, 2, 7}},
                           {&sp_pareq::fc, {0, 12, 20000, 1e6}},
                           {&sp_pareq::v, {-1, 0, 1, 10}},
                           {&sp_pareq::q, {0, 0.707f, 2, 100}}});
    // A slow case to die away: boosting narrows the peak's poles to a quality of q * sqrt(v),
    // about 6.3, which at 12 Hz rings with a time constant near 0.17 s.
    ParEq f;
    f->fc = 12;
    f->q = 2;
    f->v = 10;
    spExpectDecaysToZero(f, 30.0);
}
