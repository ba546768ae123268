#include "platform/soundpipe/sp_buthp.hpp"
#include "platform/soundpipe/testing/sp_filter_measure.hpp"

using ButHp = SpFilter<sp_buthp, sp_buthp_create, sp_buthp_init, sp_buthp_compute, sp_buthp_destroy>;

static double butterworthHpDb(double fc, double f, double sr) {
    const double r = std::tan(std::numbers::pi * fc / sr) / std::tan(std::numbers::pi * f / sr);
    return -10.0 * std::log10(1.0 + r * r * r * r);
}

TEST(sp_buthp, FollowsTheButterworthCurve) {
    struct Case {
        double fc, f;
    } cases[] = {{500, 500}, {500, 5000}, {500, 250}, {500, 60}, {12, 12}, {12, 300}, {20000, 20000}, {20000, 5000}};
    for (auto c : cases) {
        ButHp f;
        f->freq = float(c.fc);
        EXPECT_NEAR(spGainDb(f, c.f), butterworthHpDb(c.fc, c.f, 44100), 0.1) << c.fc << " Hz at " << c.f;
    }
    ButHp f;
    EXPECT_NEAR(spGainDb(f, 500), -3.01, 0.05) << "default cut-off 500 Hz";
}

TEST(sp_buthp, StableSilentAndAllocationFreeAtExtremes) {
    spExpectStable<ButHp>({{&sp_buthp::freq, {-5, 0, 12, 500, 20000, 22050, 1e6}}});
    ButHp f;
    f->freq = 12;
    spExpectDecaysToZero(f, 4.0);
}
