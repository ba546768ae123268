/*
 * Feeds one impulse through the all-pass for three reverb times and checks the direct output, the
 * first echo, the spectrum and the total energy.
 */
#include "platform/soundpipe/sp_allpass.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/soundpipe/testing/sp_measure.hpp"

TEST(sp_allpass, PassesEveryFrequencyAtUnitGainWhileSmearingInTime) {
    spm::Context sp(10000);
    for (float revtime : {0.5f, 2.0f, 0.0f}) {
        SCOPED_TRACE(revtime);
        sp_allpass* ap = nullptr;
        sp_allpass_create(&ap);
        sp_allpass_init(sp, ap, 0.01f);
        EXPECT_EQ(ap->revtime, 0.5f);
        ap->revtime = revtime;
        spm::Signal ir(100000);
        for (std::size_t i = 0; i < ir.size(); ++i) {
            float x = i == 0 ? 1.0f : 0.0f;
            sp_allpass_compute(sp, ap, &x, &ir[i]);
        }
        // The loop is 0.01 s, or 100 samples. A revtime of 0.5 gives g = 10^-0.06, about 0.871, so
        // the impulse comes out at once as -0.871 and its first echo as 1 - g * g, about 0.241.
        const double g = revtime > 0 ? std::pow(10.0, -3.0 * 0.01 / revtime) : 0.0;
        EXPECT_NEAR(ir[0], -g, 1e-6);
        EXPECT_NEAR(ir[100], 1 - g * g, 1e-6);
        std::size_t nfft = 0;
        auto mag = spm::spectrum(ir, 0, ir.size(), nfft, true);
        double lo = 1e9, hi = 0;
        for (std::size_t k = 10; k + 10 < mag.size(); k += 7) lo = std::fmin(lo, mag[k]), hi = std::fmax(hi, mag[k]);
        EXPECT_LT(std::fabs(spm::db(hi)), 0.5);
        EXPECT_LT(std::fabs(spm::db(lo)), 0.5);
        // Unit gain at every frequency preserves the impulse's energy of 1.
        double energy = 0;
        for (float v : ir) energy += double(v) * v;
        EXPECT_NEAR(energy, 1.0, 1e-3);
        sp_allpass_destroy(&ap);
    }
}
