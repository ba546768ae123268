/*
 * Tests the phase ramp and the phase bender against small tables of hand-worked values. The ramp
 * runs at 1000 Hz, so a frequency of 250 moves it a quarter cycle per sample and four samples
 * cover one cycle. The bender is also swept finely at its extreme amounts to check its range.
 */
#include "platform/soundpipe/sp_phasor.hpp"

#include <gtest/gtest.h>

#include "platform/soundpipe/sp_pdhalf.hpp"
#include "platform/soundpipe/testing/sp_generate.hpp"

TEST(sp_phasor, RampsOnceACycleFromItsInitialPhaseInEitherDirection) {
    spm::Context sp(1000);
    // At -250 from 0 the next phase, -0.25, wraps to 0.75; a start of 1.25 wraps to 0.25 and
    // frequency 0 holds it there.
    const struct {
        float freq, iphs;
        float expected[4];
    } cases[] = {
        {250, 0, {0, 0.25f, 0.5f, 0.75f}},
        {250, 0.5f, {0.5f, 0.75f, 0, 0.25f}},
        {-250, 0, {0, 0.75f, 0.5f, 0.25f}},
        {0, 1.25f, {0.25f, 0.25f, 0.25f, 0.25f}},
    };
    for (const auto& c : cases) {
        sp_phasor* p = nullptr;
        sp_phasor_create(&p);
        sp_phasor_init(sp, p, c.iphs);
        // Set after init, which puts the frequency back to 440.
        p->freq = c.freq;
        const auto s = spm::render(sp.sp, p, sp_phasor_compute, 4);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(s[i], c.expected[i], 1e-6) << c.freq << " " << i;
        sp_phasor_destroy(&p);
    }
}

TEST(sp_pdhalf, BendsThePhaseAroundAMovingKneeAndKeepsItInRange) {
    spm::Context sp;
    sp_pdhalf* pd = nullptr;
    sp_pdhalf_create(&pd);
    sp_pdhalf_init(sp, pd);
    const struct {
        float amount, in, out;
    } cases[] = {
        {0, 0.3f, 0.3f}, {0, 0.8f, 0.8f},      // no distortion
        {0.5f, 0.25f, 0.5f},                   // knee at 0.25
        {-0.5f, 0.75f, 0.5f},                  // knee at 0.75
        {0.5f, 0.125f, 0.25f}, {0.5f, 0.625f, 0.75f},
        {1.5f, 0.0005f, 0.5f},                 // held to 0.999
        {0, 1.25f, 0.25f},                     // the phase is taken modulo 1
        {NAN, 0.4f, 0.4f},
    };
    for (const auto& c : cases) {
        pd->amount = c.amount;
        // Starting at -1, outside the valid range, exposes an output that was never written.
        SPFLOAT in = c.in, out = -1;
        sp_pdhalf_compute(sp, pd, &in, &out);
        EXPECT_NEAR(out, c.out, 1e-5) << c.amount << " " << c.in;
    }
    // Both amounts are clamped, leaving the knee at 0.9995 or 0.0005 and neither segment with zero
    // width.
    for (float a : {-1.0f, 1.0f})
        for (float x = 0; x < 1; x += 0.001f) {
            pd->amount = a;
            SPFLOAT in = x, out = -1;
            sp_pdhalf_compute(sp, pd, &in, &out);
            ASSERT_TRUE(out >= 0 && out < 1) << a << " " << x;
        }
    sp_pdhalf_destroy(&pd);
}
