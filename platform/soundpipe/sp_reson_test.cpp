/*
 * Measures the resonator's gain at single frequencies, then its behaviour at extreme settings.
 */
#include "platform/soundpipe/sp_reson.hpp"
#include "platform/soundpipe/testing/sp_filter_measure.hpp"

using Reson = SpFilter<sp_reson, sp_reson_create, sp_reson_init, sp_reson_compute, sp_reson_destroy>;

TEST(sp_reson, UnityPeakHalfPowerBandwidth) {
    struct Case {
        double fc, bw;
    } cases[] = {{4000, 1000}, {1000, 50}, {200, 20}, {10000, 500}};
    for (auto c : cases) {
        // Each probe uses a new filter, so no ringing carries over from the previous frequency.
        auto probe = [&](double f) {
            Reson m;
            m->freq = float(c.fc);
            m->bw = float(c.bw);
            return spGainDb(m, f);
        };
        EXPECT_NEAR(probe(c.fc), 0.0, 0.15) << c.fc << "/" << c.bw;
        // Half power is about -3 dB, expected half a bandwidth either side: 3500 and 4500 Hz for
        // 4000/1000.
        EXPECT_NEAR(probe(c.fc - c.bw / 2), -3.0, 0.5) << c.fc << "/" << c.bw;
        EXPECT_NEAR(probe(c.fc + c.bw / 2), -3.0, 0.5) << c.fc << "/" << c.bw;
        EXPECT_LT(probe(c.fc / 4), -10.0) << c.fc << "/" << c.bw;
    }
}

TEST(sp_reson, PeakNeverExceedsUnityEvenWhenItLeavesTheCentre) {
    struct Case {
        double fc, bw;
    } cases[] = {{100, 10000}, {20000, 10000}, {15000, 3000}};
    for (auto c : cases) {
        // The sweep rises in 10 % steps and can miss the exact peak, hence the looser lower bound.
        double peak = -1e9;
        for (double f = 20; f < 22000; f *= 1.1) {
            Reson m;
            m->freq = float(c.fc);
            m->bw = float(c.bw);
            peak = std::max(peak, spGainDb(m, f, 0.1, 0.1));
        }
        EXPECT_LT(peak, 0.1) << c.fc << "/" << c.bw;
        EXPECT_GT(peak, -1.5) << c.fc << "/" << c.bw;
    }
}

TEST(sp_reson, StableSilentAndAllocationFreeAtExtremes) {
    spExpectStable<Reson>({{&sp_reson::freq, {-5, 100, 4000, 20000, 1e6}}, {&sp_reson::bw, {-1, 0, 1000, 10000, 1e6}}});
    Reson f;
    f->freq = 100;
    // Decay here rests on the lower limit of sp_clamp_hz: an unclamped 0 would give a pole radius
    // of exp(0) = 1 and endless ringing.
    f->bw = 0;
    spExpectDecaysToZero(f, 30.0);
}
