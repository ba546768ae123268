/*
 * Measures the DC blocker from outside: offset removal and tone level at three sample rates, gain
 * at four frequencies, then stability and decay to zero.
 */
#include "platform/soundpipe/sp_dcblock.hpp"
#include "platform/soundpipe/testing/sp_filter_measure.hpp"

using DcBlock = SpFilter<sp_dcblock, sp_dcblock_create, sp_dcblock_init, sp_dcblock_compute, sp_dcblock_destroy>;

TEST(sp_dcblock, RemovesAnOffsetAndKeepsTheSignal) {
    for (int sr : {44100, 48000, 96000}) {
        DcBlock f(sr);
        const double w = 2.0 * std::numbers::pi * 440.0 / sr;
        double mean = 0, power = 0;
        // A quarter second is over fifteen time constants of a 10 Hz section (about 16 ms each).
        // The one second measured after it holds 440 whole cycles, so the tone adds nothing to the
        // mean.
        const long settle = sr / 4, count = sr;
        for (long n = 0; n < settle + count; ++n) {
            const float y = f.tick(float(0.5 + 0.25 * std::sin(w * double(n))));
            if (n >= settle) {
                mean += y;
                power += double(y) * y;
            }
        }
        mean /= double(count);
        EXPECT_NEAR(mean, 0.0, 1e-3) << sr;
        EXPECT_NEAR(std::sqrt(power / double(count)), 0.25 / std::sqrt(2.0), 1e-3) << "the 440 Hz tone stays, " << sr;
    }
    // The expected values follow the first-order law: at 40 Hz, 10 log10(1 / (1 + (10/40)^2)) =
    // -0.26 dB.
    struct Case {
        double f, db, tol;
    } cases[] = {{10, -3.01, 0.1}, {40, -0.26, 0.1}, {1000, 0.0, 0.01}, {15000, 0.0, 0.01}};
    for (auto c : cases) {
        DcBlock f;
        EXPECT_NEAR(spGainDb(f, c.f, 0.1, 2.0), c.db, c.tol) << c.f;
    }
}

TEST(sp_dcblock, SilentAndAllocationFree) {
    spExpectStable<DcBlock>({});
    DcBlock f;
    spExpectDecaysToZero(f, 4.0);
}
