/*
 * Renders the drip and checks its level, spectrum and ending for ordinary settings, then its
 * finiteness at both ends of the parameter ranges.
 */
#include "platform/soundpipe/sp_drip.hpp"

#include <gtest/gtest.h>

#include "platform/soundpipe/testing/sp_generate.hpp"

TEST(sp_drip, DripsAfterATriggerAroundItsResonancesAndStopsAfterItsDeAttackTime) {
    spm::Context sp;
    sp_drip* d = nullptr;
    sp_drip_create(&d);
    sp_drip_init(sp, d, 0.5f);
    // Without a trigger there is no energy and no excitation, so the output must be exactly 0.
    EXPECT_EQ(spm::peak(spm::render(sp.sp, d, sp_drip_compute, 4000)), 0.0);
    const auto s = spm::render(sp.sp, d, sp_drip_compute, 44100, true);
    EXPECT_TRUE(spm::finite(s));
    EXPECT_GT(spm::peak(s, 0, 4410), 0.01);
    EXPECT_LT(spm::peak(s), 1.0);
    const double low = spm::bandPower(s, 44100, 300, 1100), high = spm::bandPower(s, 44100, 3000, 20000);
    EXPECT_GT(low, high * 10) << "the sound sits around the resonances";
    // The 0.5 s given to init is 22050 samples; the extra 4410 allow the resonators four of their
    // 25 ms decay times to ring out.
    EXPECT_LT(spm::peak(s, 22050 + 4410), 1e-4) << "silent once the de-attack time is over";
    sp_drip_destroy(&d);
}

TEST(sp_drip, StaysFiniteAtTheEndsOfItsRanges) {
    spm::Context sp;
    for (bool high : {false, true}) {
        sp_drip* d = nullptr;
        sp_drip_create(&d);
        sp_drip_init(sp, d, 0.9f);
        d->num_tubes = high ? 100 : 0;
        d->damp = high ? 2 : 0;
        d->shake_max = high ? 100 : 0;
        // At 44100 Hz the resonators are held to 19845 Hz, so 22000 tests that clamp, and 0 leaves
        // the centres at their untuned value.
        d->freq = d->freq1 = d->freq2 = high ? 22000 : 0;
        d->amp = high ? 1 : 0;
        const auto s = spm::render(sp.sp, d, sp_drip_compute, 44100, true);
        EXPECT_TRUE(spm::finite(s)) << high;
        // The soft limit already holds the output to amp, at most 1 here, so 2 is a loose bound
        // against a runaway.
        EXPECT_LT(spm::peak(s), 2.0) << high;
        sp_drip_destroy(&d);
    }
}
