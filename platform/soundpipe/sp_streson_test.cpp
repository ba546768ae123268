/*
 * Measures the resonator's gain at and around its harmonics against the loop's formula, then tries
 * extreme settings and the decay to silence.
 */
#include "platform/soundpipe/sp_streson.hpp"
#include "platform/soundpipe/testing/sp_filter_measure.hpp"

using StReson = SpFilter<sp_streson, sp_streson_create, sp_streson_init, sp_streson_compute, sp_streson_destroy>;

TEST(sp_streson, HarmonicPeaksAtMultiplesOfTheFundamental) {
    for (double f0 : {100.0, 440.0, 1234.5}) {
        // Each probe builds a new resonator, so ringing from one frequency cannot colour the next
        // measurement.
        auto probe = [&](double f, double g = 0.95) {
            StReson m;
            m->freq = float(f0);
            m->fdbgain = float(g);
            return spGainDb(m, f);
        };
        for (int k = 1; k <= 3; ++k) {
            // Peak 1 / (1 - g) and trough 1 / (1 + g), less the loop average's loss.
            const double loss = std::cos(std::numbers::pi * k * f0 / 44100);
            // With little loss the peak is 1 / 0.05 = 20, about 26 dB, and the trough 1 / 1.95,
            // about -5.8 dB.
            EXPECT_NEAR(probe(k * f0), spDb(1 / (1 - 0.95 * loss)), 1.0) << f0 << " harmonic " << k;
            EXPECT_NEAR(probe((k + 0.5) * f0), spDb(1 / (1 + 0.95 * loss)), 0.5) << f0 << " between " << k;
        }
        // Tuned to the fraction of a sample: the peak is neither flat nor sharp.
        EXPECT_GT(probe(f0), probe(f0 * 0.997)) << f0;
        // A 0.3 % detuning either way must lower the gain, which catches a loop delay that is
        // slightly off.
        EXPECT_GT(probe(f0), probe(f0 * 1.003)) << f0;
        EXPECT_NEAR(probe(f0, 0.5), spDb(2.0), 0.3) << f0 << " feedback 0.5";
    }
}

TEST(sp_streson, StableSilentAndAllocationFreeAtExtremes) {
    spExpectStable<StReson>({{&sp_streson::freq, {-5, 0, 12, 100, 10000, 22050, 1e6}},
                             {&sp_streson::fdbgain, {-1, 0, 0.95f, 1, 10}}});
    StReson f;
    f->freq = 100;
    f->fdbgain = 0.9f;
    spExpectDecaysToZero(f, 10.0);
}
