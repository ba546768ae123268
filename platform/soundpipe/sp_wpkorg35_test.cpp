/*
 * Compares the filter with its analogue transfer function at small signals, then checks
 * self-oscillation, saturation and extreme settings. Each case drives the module through the
 * shared measuring helpers, which feed it sample by sample and keep its state between calls.
 */
#include "platform/soundpipe/sp_wpkorg35.hpp"
#include "platform/soundpipe/testing/sp_filter_measure.hpp"

using Korg = SpFilter<sp_wpkorg35, sp_wpkorg35_create, sp_wpkorg35_init, sp_wpkorg35_compute, sp_wpkorg35_destroy>;

// 1 / (s^2 + (2 - res) s + 1), s prewarped.
static double korgDb(double fc, double res, double f) {
    // At f = fc the ratio is 1 and s = j, so the gain is 1 / (2 - res): 0 dB for res 1, about 14
    // dB for res 1.8.
    const std::complex<double> s(0, std::tan(std::numbers::pi * f / 44100) / std::tan(std::numbers::pi * fc / 44100));
    return spDb(std::abs(1.0 / (s * s + (2.0 - res) * s + 1.0)));
}

TEST(sp_wpkorg35, SmallSignalsFollowTheTwoPoleCurve) {
    struct Case {
        double fc, res;
    } cases[] = {{1000, 0}, {1000, 1}, {1000, 1.8}, {200, 1.5}, {8000, 0.5}};
    for (auto c : cases) {
        for (double x : {0.1, 0.5, 1.0, 2.0}) {
            Korg m;
            m->cutoff = float(c.fc - 0.0001);
            m->res = float(c.res);
            // An amplitude of 0.001 keeps the tanh stages practically linear, as the formula
            // assumes.
            EXPECT_NEAR(spGainDb(m, c.fc * x, 0.001), korgDb(c.fc, c.res, c.fc * x), 0.2)
                << c.fc << " res " << c.res << " at " << c.fc * x;
        }
    }
}

TEST(sp_wpkorg35, RingsAtMaximumResonanceAndSaturationBoundsIt) {
    for (float sat : {0.0f, 1.0f, 10.0f}) {
        Korg m;
        m->res = 2;
        m->saturation = sat;
        m.tick(0.5f);
        // The first second after the impulse is discarded, so only the sustained oscillation is
        // measured.
        spRing(m, 1.0);
        const auto late = spRing(m, 0.5);
        EXPECT_NEAR(late.hz, 1000.0, 30.0) << sat;
        EXPECT_GT(late.peak, 1e-3) << sat;
        EXPECT_LT(late.peak, 20.0) << sat;
    }
}

TEST(sp_wpkorg35, SaturationKeepsFullScaleAndAddsHarmonics) {
    auto thirdHarmonicDb = [](float sat) {
        Korg m;
        m->cutoff = 5000;
        // Zero resonance makes the feedback term zero, leaving the drive as the only source of
        // harmonics.
        m->res = 0;
        m->saturation = sat;
        return spThirdHarmonic(m, 200);
    };
    const auto clean = thirdHarmonicDb(0), mild = thirdHarmonicDb(1), hard = thirdHarmonicDb(10);
    EXPECT_LT(clean.first, -80.0);
    EXPECT_GT(mild.first, -40.0);
    EXPECT_GT(hard.first, mild.first);
    EXPECT_NEAR(clean.second, 1.0, 0.02);
    EXPECT_NEAR(hard.second, 1.2, 0.15) << "a square-ish full-scale wave, fundamental 4/pi";
}

TEST(sp_wpkorg35, StableSilentAndAllocationFreeAtExtremes) {
    spExpectStable<Korg>({{&sp_wpkorg35::cutoff, {-0.0001f, 12, 1000, 22050, 1e6}},
                          {&sp_wpkorg35::res, {-1, 0, 1, 2, 100}},
                          {&sp_wpkorg35::saturation, {-1, 0, 10, 1000}}},
                         100.0);
    // The ringing decays at about 0.05 · 2π · 100 = 31 nepers per second, so it reaches float's
    // subnormal range after roughly 3 s, well within the 20 s run.
    Korg f;
    f->cutoff = 100;
    f->res = 1.9f;
    spExpectDecaysToZero(f, 20.0);
}
