#include "platform/soundpipe/sp_butbr.hpp"
#include "platform/soundpipe/testing/sp_filter_measure.hpp"

using ButBr = SpFilter<sp_butbr, sp_butbr_create, sp_butbr_init, sp_butbr_compute, sp_butbr_destroy>;

// Second-order analogue band-reject with Q = fc / bw.
static double bandRejectDb(double fc, double bw, double f) {
    const double u = f / fc, n = 1.0 - u * u, d = u * bw / fc;
    return 10.0 * std::log10(n * n / (n * n + d * d));
}

TEST(sp_butbr, NotchAtCentreUnityOutsideTheBand) {
    struct Case {
        double fc, bw, f;
    } cases[] = {
        {3000, 2000, 100}, {3000, 2000, 2000}, {3000, 2000, 4500}, {3000, 2000, 1000},
        {1000, 100, 950},  {1000, 100, 1050},  {1000, 100, 300},   {200, 100, 150},
    };
    for (auto c : cases) {
        ButBr f;
        f->freq = float(c.fc);
        f->bw = float(c.bw);
        EXPECT_NEAR(spGainDb(f, c.f), bandRejectDb(c.fc, c.bw, c.f), 0.3) << c.fc << "/" << c.bw << " Hz at " << c.f;
    }
    ButBr wide;
    EXPECT_NEAR(spGainDb(wide, 18000), 0.0, 0.5) << "defaults 3000 / 2000 Hz, near Nyquist";
    for (double fc : {100.0, 3000.0, 12000.0}) {
        ButBr f;
        f->freq = float(fc);
        EXPECT_LT(spGainDb(f, fc), -40.0) << fc;
    }
}

TEST(sp_butbr, StableSilentAndAllocationFreeAtExtremes) {
    spExpectStable<ButBr>({{&sp_butbr::freq, {-5, 12, 3000, 20000, 1e6}}, {&sp_butbr::bw, {-1, 0, 2000, 20000, 1e6}}});
    ButBr f;
    f->freq = 12;
    f->bw = 0;
    spExpectDecaysToZero(f, 30.0);
}
