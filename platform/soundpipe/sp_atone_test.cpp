/*
 * Checks a high-pass filter's gain at, above and below its corner, then drives the corner through
 * negative, zero and huge settings.
 */
#include "platform/soundpipe/sp_atone.hpp"
#include "platform/soundpipe/testing/sp_filter_measure.hpp"

using Atone = SpFilter<sp_atone, sp_atone_create, sp_atone_init, sp_atone_compute, sp_atone_destroy>;

TEST(sp_atone, HalfPowerAtTheCornerUnityAbove) {
    for (double hp : {12.0, 100.0, 1000.0, 5000.0}) {
        Atone f;
        f->hp = float(hp);
        EXPECT_NEAR(spGainDb(f, hp), -3.01, 0.05) << hp;
        EXPECT_NEAR(spGainDb(f, std::min(hp * 20, 20000.0)), 0.0, 0.1) << hp;
        // A first-order slope gives about 20 log10(1/20) = -26 dB here, just under the limit.
        EXPECT_LT(spGainDb(f, hp / 20), -25.0) << hp;
    }
    Atone f;
    EXPECT_NEAR(spGainDb(f, 1000), -3.01, 0.05) << "default 1000 Hz";
}

TEST(sp_atone, StableSilentAndAllocationFreeAtExtremes) {
    spExpectStable<Atone>({{&sp_atone::hp, {-5, 0, 12, 1000, 20000, 22050, 1e6}}});
    Atone f;
    f->hp = 12;
    spExpectDecaysToZero(f, 4.0);
}
