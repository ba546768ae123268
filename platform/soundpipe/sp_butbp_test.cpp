#include "platform/soundpipe/sp_butbp.hpp"
#include "platform/soundpipe/testing/sp_filter_measure.hpp"

using ButBp = SpFilter<sp_butbp, sp_butbp_create, sp_butbp_init, sp_butbp_compute, sp_butbp_destroy>;

// Second-order analogue band-pass with Q = fc / bw.
static double bandPassDb(double fc, double bw, double f) {
    const double q = fc / bw, d = f / fc - fc / f;
    return -10.0 * std::log10(1.0 + q * q * d * d);
}

TEST(sp_butbp, UnityAtCentreHalfPowerAtBandEdges) {
    struct Case {
        double fc, bw, f;
    } cases[] = {
        {2000, 100, 2000}, {2000, 100, 1950}, {2000, 100, 2050}, {2000, 100, 200}, {2000, 100, 4000},
        {500, 50, 500},    {500, 50, 2500},   {100, 400, 30},    {100, 400, 300},  {5000, 1000, 5500},
    };
    for (auto c : cases) {
        ButBp f;
        f->freq = float(c.fc);
        f->bw = float(c.bw);
        EXPECT_NEAR(spGainDb(f, c.f), bandPassDb(c.fc, c.bw, c.f), 0.3) << c.fc << "/" << c.bw << " Hz at " << c.f;
    }
    ButBp f;
    EXPECT_NEAR(spGainDb(f, 2000), 0.0, 0.05) << "defaults 2000 / 100 Hz";
}

TEST(sp_butbp, StableSilentAndAllocationFreeAtExtremes) {
    spExpectStable<ButBp>({{&sp_butbp::freq, {-5, 12, 2000, 20000, 1e6}}, {&sp_butbp::bw, {-1, 0, 100, 20000, 1e6}}});
    ButBp f;
    f->freq = 12;
    f->bw = 0;
    spExpectDecaysToZero(f, 30.0);
}
