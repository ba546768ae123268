/*
 * Measures the impulse response at two sample rates to show that the decay time does not depend on
 * the rate. The silent stretch of 0.06 s sits just below the shortest comb, 1601 samples at 25 kHz
 * or 0.064 s.
 */
#include "platform/soundpipe/sp_jcrev.hpp"

#include <gtest/gtest.h>

#include "platform/soundpipe/testing/sp_measure.hpp"

TEST(sp_jcrev, RingsForAboutTwoSecondsAtAnyRate) {
    for (int sr : {22050, 48000}) {
        SCOPED_TRACE(sr);
        spm::Context sp(sr);
        sp_jcrev* j = nullptr;
        sp_jcrev_create(&j);
        sp_jcrev_init(sp, j);
        spm::Signal ir(std::size_t(sr) * 5);
        for (std::size_t i = 0; i < ir.size(); ++i) {
            float x = i == 0 ? 1.0f : 0.0f;
            sp_jcrev_compute(sp, j, &x, &ir[i]);
        }
        EXPECT_NEAR(spm::rt60(ir, sr), 2.0, 0.4);
        // Reverberation only: nothing comes out before the shortest path through the network.
        EXPECT_EQ(spm::peak(ir, 0, std::size_t(0.06 * sr)), 0.0);
        sp_jcrev_destroy(&j);
    }
}
