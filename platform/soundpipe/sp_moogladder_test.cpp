/*
 * Compares the filter's small-signal gain with the linear ladder formula, checks on which side of
 * `res` 1 it sustains an oscillation, and tries settings beyond its range.
 */
#include "platform/soundpipe/sp_moogladder.hpp"
#include "platform/soundpipe/testing/sp_filter_measure.hpp"

using Moog = SpFilter<sp_moogladder, sp_moogladder_create, sp_moogladder_init, sp_moogladder_compute,
                      sp_moogladder_destroy>;

// Linear ladder 1 / ((1 + s)^4 + 4 res), s prewarped.
static double ladderDb(double fc, double res, double f) {
    // At f = fc this is exactly j, so with `res` 0 the gain is 1 / |1 + j|^4 = 1/4, about -12 dB.
    const std::complex<double> s(0, std::tan(std::numbers::pi * f / 44100) / std::tan(std::numbers::pi * fc / 44100));
    return spDb(std::abs(1.0 / (std::pow(1.0 + s, 4) + 4.0 * res)));
}

TEST(sp_moogladder, SmallSignalsFollowTheLadderCurve) {
    struct Case {
        double fc, res;
    } cases[] = {{1000, 0}, {1000, 0.5}, {1000, 0.9}, {200, 0.3}, {8000, 0.7}, {20000, 0}};
    for (auto c : cases) {
        for (double x : {0.1, 0.5, 1.0, 2.0}) {
            // Twice or equal to a high cut-off can pass the measurable band: 20000 * 2 is skipped.
            if (c.fc * x > 20000) continue;
            Moog m;
            m->freq = float(c.fc);
            m->res = float(c.res);
            // At an amplitude of 0.001 tanh is almost linear, which the formula assumes.
            EXPECT_NEAR(spGainDb(m, c.fc * x, 0.001), ladderDb(c.fc, c.res, c.fc * x), 0.2)
                << c.fc << " res " << c.res << " at " << c.fc * x;
        }
    }
    Moog open;
    // Half the sample rate, where the prewarping tangent has its pole, so compute's frequency
    // clamp matters here.
    open->freq = 22050;
    open->res = 0;
    EXPECT_NEAR(spGainDb(open, 5000), 0.0, 0.5) << "a cut-off of 22050 Hz passes the band";
}

TEST(sp_moogladder, SelfOscillatesAtHighResonanceAfterOneImpulse) {
    struct Case {
        double fc, res;
        bool sings;
    } cases[] = {{1000, 1.1, true}, {1000, 2.0, true}, {300, 1.5, true}, {5000, 1.2, true},
                 {1000, 0.9, false}, {1000, 0.5, false}};
    for (auto c : cases) {
        Moog m;
        m->freq = float(c.fc);
        m->res = float(c.res);
        m.tick(0.1f);
        // Discards two seconds, leaving just a sustained oscillation for the next measurement.
        spRing(m, 2.0);
        const auto late = spRing(m, 0.5);
        if (c.sings) {
            EXPECT_GT(late.peak, 0.1) << c.fc << " res " << c.res;
            // The tanh in the loop limits growth, so the level settles.
            EXPECT_LT(late.peak, 3.0) << c.fc << " res " << c.res;
            EXPECT_NEAR(late.hz, c.fc, 0.03 * c.fc) << c.fc << " res " << c.res;
        } else {
            EXPECT_LT(late.peak, 1e-4) << c.fc << " res " << c.res;
        }
    }
}

TEST(sp_moogladder, StableSilentAndAllocationFreeAtExtremes) {
    spExpectStable<Moog>({{&sp_moogladder::freq, {-5, 0, 12, 1000, 22050, 1e6}},
                          {&sp_moogladder::res, {-1, 0, 0.5f, 0.99f, 2, 100}}},
                         100.0);
    Moog f;
    f->freq = 100;
    // Just under self-oscillation, so the ring is long but must still end.
    f->res = 0.9f;
    spExpectDecaysToZero(f, 20.0);
}
