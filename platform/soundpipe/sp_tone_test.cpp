/*
 * Measures the low-pass's gain at and below its corner, then its stability and decay at extreme
 * settings.
 */
#include "platform/soundpipe/sp_tone.hpp"
#include "platform/soundpipe/testing/sp_filter_measure.hpp"

using Tone = SpFilter<sp_tone, sp_tone_create, sp_tone_init, sp_tone_compute, sp_tone_destroy>;

TEST(sp_tone, UnityBelowHalfPowerAtTheCorner) {
    for (double hp : {12.0, 100.0, 1000.0, 10000.0, 20000.0}) {
        Tone f;
        f->hp = float(hp);
        EXPECT_NEAR(spGainDb(f, hp), -3.01, 0.05) << hp;
        // At a twentieth of the corner an ideal first-order low-pass loses only about 0.01 dB, 10
        // log10(1 + 1/400).
        EXPECT_NEAR(spGainDb(f, hp / 20), 0.0, 0.05) << hp;
    }
    Tone f;
    EXPECT_NEAR(spGainDb(f, 1000), -3.01, 0.05) << "default 1000 Hz";
    EXPECT_LT(spGainDb(f, 8000), -15.0) << "falls towards 6 dB per octave";
}

TEST(sp_tone, StableSilentAndAllocationFreeAtExtremes) {
    spExpectStable<Tone>({{&sp_tone::hp, {-5, 0, 12, 1000, 20000, 22050, 1e6}}});
    Tone f;
    f->hp = 12;
    spExpectDecaysToZero(f, 4.0);
}
