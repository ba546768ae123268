/*
 * Compares the ladder with its closed-form linear response, then tests what the formula leaves
 * out: self-oscillation, distortion and extreme settings. Filters are made afresh for each
 * setting, so no state carries over between measurements.
 */
#include "platform/soundpipe/sp_lpf18.hpp"
#include "platform/soundpipe/testing/sp_filter_measure.hpp"

using Lpf18 = SpFilter<sp_lpf18, sp_lpf18_create, sp_lpf18_init, sp_lpf18_compute, sp_lpf18_destroy>;

// (1 + k) / ((1 + sqrt(3) s)^3 + k) with k = 8 res, s prewarped.
static double threePoleDb(double fc, double res, double f) {
    // Both tangents carry the bilinear warping, so s is exactly j at the cut-off. There (1 +
    // sqrt(3) j)^3 = -8, and res 0.5 gives |5 / (-8 + 4)| = 1.25, about +1.9 dB.
    const std::complex<double> s(0, std::tan(std::numbers::pi * f / 44100) / std::tan(std::numbers::pi * fc / 44100));
    const double k = 8.0 * res;
    return spDb(std::abs((1.0 + k) / (std::pow(1.0 + std::numbers::sqrt3 * s, 3) + k)));
}

TEST(sp_lpf18, SmallSignalsFollowTheThreePoleCurve) {
    struct Case {
        double fc, res;
    } cases[] = {{1500, 0}, {1500, 0.5}, {1500, 0.9}, {300, 0.3}, {8000, 0.7}};
    for (auto c : cases) {
        for (double x : {0.05, 0.3, 1.0, 2.0}) {
            Lpf18 m;
            m->cutoff = float(c.fc);
            m->res = float(c.res);
            // Without drive the feedback tanh is the only nonlinearity left, and it is close to
            // linear for small signals.
            m->dist = 0;
            EXPECT_NEAR(spGainDb(m, c.fc * x, 0.001), threePoleDb(c.fc, c.res, c.fc * x), 0.2)
                << c.fc << " res " << c.res << " at " << c.fc * x;
        }
    }
    Lpf18 steep;
    steep->cutoff = 500;
    steep->res = 0;
    steep->dist = 0;
    const double a = spGainDb(steep, 2000, 0.001), b = spGainDb(steep, 4000, 0.001);
    EXPECT_NEAR(a - b, 18.0, 2.5) << "18 dB per octave well above the cut-off";
}

TEST(sp_lpf18, SelfOscillatesAtTheCutoffFromResonanceOne) {
    for (float res : {1.2f, 2.0f}) {
        Lpf18 m;
        m->res = res;
        m->dist = 0;
        // A ladder at rest with zero input stays at zero, so one non-zero sample is needed to
        // start the oscillation.
        m.tick(0.1f);
        // This stretch is discarded to let the amplitude settle before the measurement.
        spRing(m, 2.0);
        const auto late = spRing(m, 0.5);
        EXPECT_NEAR(late.hz, 1500.0, 45.0) << res;
        EXPECT_GT(late.peak, 0.1) << res;
        EXPECT_LT(late.peak, 5.0) << res;
    }
}

TEST(sp_lpf18, DistortionAddsHarmonicsAndKeepsFullScale) {
    auto third = [](float dist) {
        Lpf18 m;
        // A high cut-off keeps the third harmonic of 200 Hz well inside the passband.
        m->cutoff = 10000;
        m->res = 0;
        m->dist = dist;
        return spThirdHarmonic(m, 200);
    };
    const auto clean = third(0), mild = third(0.5f), hard = third(2);
    EXPECT_LT(clean.first, -80.0);
    EXPECT_GT(mild.first, -50.0);
    EXPECT_GT(hard.first, mild.first);
    EXPECT_NEAR(clean.second, 1.0, 0.02);
    EXPECT_NEAR(hard.second, 1.15, 0.15);
}

TEST(sp_lpf18, StableSilentAndAllocationFreeAtExtremes) {
    // Out-of-range values exercise the clamps: a cutoff of 1e6 becomes 0.49 * 44100 = 21609 Hz,
    // and a `res` of 100 becomes 2.
    spExpectStable<Lpf18>({{&sp_lpf18::cutoff, {-5, 12, 1500, 20000, 1e6}},
                           {&sp_lpf18::res, {-1, 0, 2, 100}},
                           {&sp_lpf18::dist, {-1, 0, 2, 100}}},
                          100.0);
    Lpf18 f;
    f->cutoff = 100;
    // k = 7.2 stays below the onset at 8, so the ringing is long but must still die out.
    f->res = 0.9f;
    spExpectDecaysToZero(f, 20.0);
}
