/*
 * Measures the resonator's gain at and beside its peak, the pitch and decay of its impulse
 * response, and its behaviour at extreme settings.
 */
#include "platform/soundpipe/sp_mode.hpp"
#include "platform/soundpipe/testing/sp_filter_measure.hpp"

using Mode = SpFilter<sp_mode, sp_mode_create, sp_mode_init, sp_mode_compute, sp_mode_destroy>;

TEST(sp_mode, GainQAtTheModeAndHalfPowerAtItsEdges) {
    struct Case {
        double fc, q;
    } cases[] = {{500, 50}, {100, 10}, {2000, 100}, {3000, 5}};
    for (auto c : cases) {
        // A new filter per probe, so no ringing carries over from the last frequency.
        auto probe = [&](double f) {
            Mode m;
            m->freq = float(c.fc);
            m->q = float(c.q);
            return spGainDb(m, f, 0.01, 2.0);
        };
        EXPECT_NEAR(probe(c.fc), spDb(c.q), 0.1) << c.fc << " q " << c.q;
        // The half-power edges are fc / q apart, around a centre slightly above fc. For 500 Hz and
        // q 50 they are 495.025 and 505.025 Hz.
        const double half = c.fc / (2 * c.q), mid = c.fc * std::sqrt(1 + 1 / (4 * c.q * c.q));
        EXPECT_NEAR(probe(mid - half), spDb(c.q) - 3.0, 0.5) << c.fc << " q " << c.q;
        EXPECT_NEAR(probe(mid + half), spDb(c.q) - 3.0, 0.5) << c.fc << " q " << c.q;
    }
}

TEST(sp_mode, AnImpulseRingsAtTheModeAndDecaysAtItsRate) {
    for (double q : {10.0, 50.0, 100.0}) {
        Mode m;
        m->freq = 500;
        m->q = float(q);
        m.tick(1.0f);
        // The two calls read consecutive stretches of the same ring, so their order matters. At q
        // 100 the level falls about 6.8 dB between them, at q 10 about 68 dB.
        const auto first = spRing(m, 0.05);
        const auto later = spRing(m, 0.05);
        EXPECT_NEAR(first.hz, 500.0, 2.0) << q;
        // Peaks 50 ms apart shrink by exp(-pi f t / q).
        EXPECT_NEAR(spDb(later.peak / first.peak), spDb(std::exp(-std::numbers::pi * 500 * 0.05 / q)), 1.0) << q;
    }
}

TEST(sp_mode, StableSilentAndAllocationFreeAtExtremes) {
    // Includes values outside the useful range, such as a negative frequency and a `q` of 0.
    spExpectStable<Mode>({{&sp_mode::freq, {-5, 12, 500, 20000, 1e6}}, {&sp_mode::q, {-1, 0, 50, 100, 1e6}}});
    Mode f;
    f->freq = 100;
    f->q = 100;
    spExpectDecaysToZero(f, 20.0);
}
