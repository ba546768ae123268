/*
 * Compares the digital equaliser's measured gain with the analogue peak it models, at the centre,
 * away from it and at the band edges, then tries extreme settings. Frequencies are taken relative
 * to the centre, so one formula serves every case.
 */
#include "platform/soundpipe/sp_eqfil.hpp"
#include "platform/soundpipe/testing/sp_filter_measure.hpp"

using EqFil = SpFilter<sp_eqfil, sp_eqfil_create, sp_eqfil_init, sp_eqfil_compute, sp_eqfil_destroy>;

// Analogue peak with Q = fc / bw and gain k at the centre, at f / fc = x.
static double peakDb(double q, double k, double x) {
    const std::complex<double> s(0, x);
    // At x = 1 the terms s * s + 1 cancel and the ratio is exactly k; far from the centre they
    // dominate and it tends to 1.
    return spDb(std::abs((s * s + s * (k / q) + 1.0) / (s * s + s / q + 1.0)));
}

TEST(sp_eqfil, GainAtCentreFlatOutsideHalfwayAtBandEdges) {
    struct Case {
        double fc, bw, k;
    } cases[] = {{1000, 100, 10}, {1000, 100, 0.1}, {4000, 400, 3}, {200, 50, 5}, {8000, 2000, 0.5}};
    for (auto c : cases) {
        // Each probe builds a new filter, so no state from one frequency reaches the next
        // measurement.
        auto probe = [&](double f) {
            EqFil m;
            m->freq = float(c.fc);
            m->bw = float(c.bw);
            m->gain = float(c.k);
            return spGainDb(m, f);
        };
        const std::string at = std::to_string(c.fc) + "/" + std::to_string(c.bw) + " gain " + std::to_string(c.k);
        EXPECT_NEAR(probe(c.fc), spDb(c.k), 0.1) << at;
        for (double x : {0.125, 0.5, 2.0})
            EXPECT_NEAR(probe(c.fc * x), peakDb(c.fc / c.bw, c.k, x), 0.3) << at << " at x " << x;
        // The band edges sit symmetrically on a logarithmic scale around the centre.
        const double lo = std::sqrt(c.fc * c.fc + c.bw * c.bw / 4) - c.bw / 2;
        // The edge gain is the root mean square of 1 and k: for k = 10 it is sqrt(50.5), about 17
        // dB. For 1000 Hz and 100 Hz wide the edges are about 951 and 1051 Hz, whose product is
        // the centre squared.
        const double edge = spDb(std::sqrt((1 + c.k * c.k) / 2));
        EXPECT_NEAR(probe(lo), edge, 0.5) << at << " lower edge";
        EXPECT_NEAR(probe(lo + c.bw), edge, 0.5) << at << " upper edge";
    }
    EqFil notch;
    notch->gain = 0;
    // A gain of 0 has no finite value in decibels to compare with, so the test only asks for a
    // deep enough notch.
    EXPECT_LT(spGainDb(notch, 1000), -60.0);
    EqFil defaults;
    EXPECT_NEAR(spGainDb(defaults, 1000), 20.0, 0.1) << "defaults 1000 Hz, gain 10";
}

TEST(sp_eqfil, StableSilentAndAllocationFreeAtExtremes) {
    // The lists include values outside the usable range, such as a negative bandwidth and 1 MHz,
    // to exercise the clamps in the coefficient code.
    spExpectStable<EqFil>({{&sp_eqfil::freq, {0, 12, 20000, 1e6}},
                           {&sp_eqfil::bw, {-1, 0, 100, 20000, 1e6}},
                           {&sp_eqfil::gain, {-1, 0, 1, 10}}});
    EqFil f;
    f->freq = 12;
    // Zero bandwidth is clamped to the narrowest band, which puts the poles closest to the unit
    // circle and makes the decay slowest.
    f->bw = 0;
    spExpectDecaysToZero(f, 30.0);
}
