/*
 * Compares the filter with the linear ladder formula at small levels, then checks what the
 * nonlinear parts add: a lopsided self-oscillation and drive harmonics. Parameter extremes and the
 * decay to silence come last.
 */
#include "platform/soundpipe/sp_tbvcf.hpp"
#include "platform/soundpipe/testing/sp_filter_measure.hpp"

using Tb = SpFilter<sp_tbvcf, sp_tbvcf_create, sp_tbvcf_init, sp_tbvcf_compute, sp_tbvcf_destroy>;

// Linear ladder 1 / ((1 + s)^4 + 4 res), s prewarped.
static double ladderDb(double fc, double res, double f) {
    // At f = fc, s is j and (1 + j)^4 is -4. The gain is then 1/4 (-12 dB) at res 0 and 1/2 (-6
    // dB) at res 0.5, and the denominator reaches zero at res 1.
    const std::complex<double> s(0, std::tan(std::numbers::pi * f / 44100) / std::tan(std::numbers::pi * fc / 44100));
    return spDb(std::abs(1.0 / (std::pow(1.0 + s, 4) + 4.0 * res)));
}

TEST(sp_tbvcf, SmallSignalsFollowTheLadderCurve) {
    struct Case {
        double fc, res, asym;
    } cases[] = {{500, 0, 0}, {500, 0.5, 0.5}, {2000, 0.9, 1}, {100, 0.3, 0}};
    for (auto c : cases) {
        for (double x : {0.1, 0.5, 1.0, 2.0}) {
            Tb m;
            m->fco = float(c.fc);
            m->res = float(c.res);
            m->asym = float(c.asym);
            m->dist = 0;
            // An amplitude of 0.001 keeps tanh practically linear, so even asym 1 must match the
            // linear curve.
            EXPECT_NEAR(spGainDb(m, c.fc * x, 0.001), ladderDb(c.fc, c.res, c.fc * x), 0.2)
                << c.fc << " res " << c.res << " asym " << c.asym << " at " << c.fc * x;
        }
    }
}

TEST(sp_tbvcf, SelfOscillationIsLopsidedWithAsymmetry) {
    for (float asym : {0.0f, 1.0f}) {
        Tb m;
        m->res = 1.3f;
        m->asym = asym;
        // One non-zero sample starts the oscillation; from an all-zero state there would be
        // nothing to grow.
        m.tick(0.1f);
        // Let the oscillation settle for two seconds before the half second that is measured.
        spRing(m, 2.0);
        const auto late = spRing(m, 0.5);
        EXPECT_NEAR(late.hz, 500.0, 15.0) << asym;
        EXPECT_GT(late.peak, 0.1) << asym;
        EXPECT_LT(late.peak, 10.0) << asym;
        // High and low extremes cancel when the wave is symmetric about zero, so their sum shows
        // the offset.
        const double lopsided = std::fabs(late.high + late.low) / late.peak;
        // The ladder smooths the wave; what stays of the lopsided feedback is an offset.
        if (asym == 0.0f)
            EXPECT_LT(lopsided, 1e-3);
        else
            EXPECT_GT(lopsided, 0.015);
    }
}

TEST(sp_tbvcf, DistortionAddsHarmonicsAndKeepsFullScale) {
    auto third = [](float dist) {
        Tb m;
        // The cut-off lies far above the 200 Hz tone and its third harmonic at 600 Hz, so the
        // ladder hardly weakens either.
        m->fco = 5000;
        m->res = 0;
        m->dist = dist;
        return spThirdHarmonic(m, 200);
    };
    const auto clean = third(0), mild = third(1), hard = third(4);
    EXPECT_LT(clean.first, -80.0);
    EXPECT_GT(mild.first, -40.0);
    EXPECT_GT(hard.first, mild.first);
    EXPECT_NEAR(clean.second, 1.0, 0.02);
    EXPECT_NEAR(hard.second, 1.2, 0.15);
}

TEST(sp_tbvcf, StableSilentAndAllocationFreeAtExtremes) {
    spExpectStable<Tb>({{&sp_tbvcf::fco, {-5, 12, 500, 20000, 1e6}},
                        {&sp_tbvcf::res, {-1, 0, 2, 100}},
                        {&sp_tbvcf::dist, {-1, 0, 4, 100}},
                        {&sp_tbvcf::asym, {-1, 0, 1, 100}}},
                       100.0);
    Tb f;
    f->fco = 100;
    f->res = 0.9f;
    spExpectDecaysToZero(f, 20.0);
}
