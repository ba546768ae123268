/*
 * Renders the oscillator with a sine table and compares its spectrum with Bessel values, then
 * checks that a null table gives silence.
 */
#include "platform/soundpipe/sp_fosc.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/soundpipe/testing/sp_generate.hpp"

TEST(sp_fosc, SidebandsFollowTheBesselFunctionsOfTheIndex) {
    spm::Context sp;
    sp_ftbl* sine = nullptr;
    sp_ftbl_create(sp, &sine, 4096);
    for (std::size_t i = 0; i < 4096; ++i) sine->tbl[i] = static_cast<float>(std::sin(2 * M_PI * i / 4096));
    for (float index : {0.0f, 1.0f, 2.0f}) {
        sp_fosc* fm = nullptr;
        sp_fosc_create(&fm);
        sp_fosc_init(sp, fm, sine);
        fm->freq = 100;
        fm->car = 10;
        fm->mod = 1;
        fm->indx = index;
        fm->amp = 1;
        const auto s = spm::render(sp.sp, fm, sp_fosc_compute, 44100);
        SCOPED_TRACE(index);
        // J_-k and J_k differ at most in sign, so absolute values serve both sides.
        for (int k = -3; k <= 3; ++k)
            EXPECT_NEAR(spm::amplitudeAt(s, 1000 + 100 * k, 44100), std::fabs(std::cyl_bessel_j(std::abs(k), index)), 0.01)
                << k;
        // 1050 Hz lies midway between two lines, where a clean spectrum has nothing.
        EXPECT_LT(spm::amplitudeAt(s, 1050, 44100), 0.01);
        sp_fosc_destroy(&fm);
    }
    sp_fosc* none = nullptr;
    sp_fosc_create(&none);
    sp_fosc_init(sp, none, nullptr);
    EXPECT_EQ(spm::peak(spm::render(sp.sp, none, sp_fosc_compute, 100)), 0.0);
    sp_fosc_destroy(&none);
    sp_ftbl_destroy(&sine);
}
