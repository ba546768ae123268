/*
 * Checks the shared filter blocks against independent arithmetic. Noise runs through sp_biquad and
 * a plain difference equation side by side, sp_pareq is swept quickly to show that its output
 * stays bounded, and sp_tanh and sp_drive_shape are compared with std::tanh.
 */
#include "platform/soundpipe/sp_filter_util.hpp"
#include "platform/soundpipe/sp_pareq.hpp"
#include "platform/soundpipe/testing/sp_filter_measure.hpp"

TEST(sp_filter_util, StateVariableSectionRealisesAnyStableBiquad) {
    // b0 b1 b2 a0 a1 a2: resonant, real poles, first order, zeros anywhere, non-unit a0.
    const double cases[][6] = {{0.2, 0.4, 0.2, 1, -1.6, 0.81}, {1, -2, 1, 1, -0.5, 0.06}, {0.3, 0, 0, 1, -0.7, 0},
                               {0.5, -0.5, 0, 1, -0.99, 0},    {2, 1, -3, 2, 0.2, 0.9},  {0, 0.05, 0, 1, -1.9998, 0.9999}};
    for (const auto& c : cases) {
        sp_biquad bq;
        bq.set(c[0], c[1], c[2], c[3], c[4], c[5]);
        // Reference history starts at rest, like the section's integrators, so the two outputs
        // must agree from the first sample and not just after settling.
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        SpTestNoise noise;
        for (int n = 0; n < 20000; ++n) {
            const double x = noise.next();
            const double y = (c[0] * x + c[1] * x1 + c[2] * x2 - c[4] * y1 - c[5] * y2) / c[3];
            // Older samples move first; assigning x1 or y1 earlier would lose the value that x2 or
            // y2 needs.
            x2 = x1, x1 = x, y2 = y1, y1 = y;
            ASSERT_NEAR(bq.tick(x), y, 1e-9 * (1 + std::fabs(y))) << "sample " << n << " of case " << c[4];
        }
    }
}

TEST(sp_filter_util, ResonantSectionSweptEvery8SamplesStaysWithinItsGain) {
    // A +20 dB peak swept from 12 Hz to 20 kHz and back, as a kernel's ramp would move it.
    sp_data* sp = nullptr;
    sp_create(&sp);
    sp_pareq* eq = nullptr;
    sp_pareq_create(&eq);
    sp_pareq_init(sp, eq);
    eq->v = 10;
    eq->q = 2;
    double peak = 0;
    const long count = 2 * 44100;
    for (long n = 0; n < count; ++n) {
        if (n % 8 == 0) {
            // Triangle from 0 up to 1 at n = 44100 and back, used as an exponent so the sweep is
            // even per octave: pos 0.5 gives 12 * sqrt(20000 / 12), about 490 Hz.
            const double pos = 1.0 - std::fabs(2.0 * double(n) / double(count) - 1.0);
            eq->fc = float(12.0 * std::pow(20000.0 / 12.0, pos));
        }
        SPFLOAT in = float(0.1 * std::sin(2.0 * std::numbers::pi * 440.0 * double(n) / 44100)), out = 0;
        sp_pareq_compute(sp, eq, &in, &out);
        peak = std::max(peak, double(std::fabs(out)));
    }
    EXPECT_LT(peak, 1.2) << "never above the peak gain of 10 on a 0.1 sine, give or take";
    EXPECT_GT(peak, 0.9) << "the peak passed the tone";
    sp_pareq_destroy(&eq);
    sp_destroy(&sp);
}

TEST(sp_filter_util, RationalTanhIsCloseAndBounded) {
    for (double x = -8; x <= 8; x += 0.01) {
        ASSERT_NEAR(sp_tanh(x), std::tanh(x), std::fabs(x) < 3 ? 1e-6 : 1e-4) << x;
        ASSERT_LE(std::fabs(sp_tanh(x)), 1.0) << x;
    }
    sp_drive_shape d;
    // A drive below the 1e-4 threshold bypasses tanh and leaves makeup at 1, which is why the next
    // check can demand exact equality.
    d.set(0);
    EXPECT_EQ(d(0.3), 0.3);
    d.set(3);
    EXPECT_NEAR(d(1.0), 1.0, 1e-5) << "full scale stays full scale";
    EXPECT_NEAR(d.soft(0.001), 0.001, 1e-8) << "unity slope at rest";
}
