#include "platform/soundpipe/sp_butlp.hpp"
#include "platform/soundpipe/testing/sp_filter_measure.hpp"

using ButLp = SpFilter<sp_butlp, sp_butlp_create, sp_butlp_init, sp_butlp_compute, sp_butlp_destroy>;

// Magnitude of a prewarped bilinear Butterworth low-pass of order 2.
static double butterworthLpDb(double fc, double f, double sr) {
    const double r = std::tan(std::numbers::pi * f / sr) / std::tan(std::numbers::pi * fc / sr);
    return -10.0 * std::log10(1.0 + r * r * r * r);
}

TEST(sp_butlp, FollowsTheButterworthCurve) {
    struct Case {
        double fc, f;
    } cases[] = {{1000, 1000}, {1000, 100}, {1000, 2000}, {1000, 8000}, {12, 12}, {12, 200}, {20000, 20000}, {20000, 5000}};
    for (auto c : cases) {
        ButLp f;
        f->freq = float(c.fc);
        EXPECT_NEAR(spGainDb(f, c.f), butterworthLpDb(c.fc, c.f, 44100), 0.1) << c.fc << " Hz at " << c.f;
    }
    ButLp f;
    EXPECT_NEAR(spGainDb(f, 1000), -3.01, 0.05) << "default cut-off 1000 Hz";
}

TEST(sp_butlp, CutoffAboveNyquistIsClampedAndPassesTheBand) {
    ButLp f(22050);
    f->freq = 20000;
    EXPECT_NEAR(spGainDb(f, 1000), 0.0, 0.1);
}

TEST(sp_butlp, StableSilentAndAllocationFreeAtExtremes) {
    spExpectStable<ButLp>({{&sp_butlp::freq, {-5, 0, 12, 1000, 20000, 22050, 1e6}}});
    ButLp f;
    f->freq = 12;
    spExpectDecaysToZero(f, 4.0);
}
