/*
 * Checks the stereo panner's law at chosen pans, then its constant power, then its block form
 * against the single-frame form. The single-frame results serve as the reference for the block,
 * both into separate buffers and in place.
 */
#include "platform/soundpipe/sp_panst.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/soundpipe/testing/sp_measure.hpp"

TEST(sp_panst, CentreIsTransparentAndTheSidesTakeBothChannels) {
    spm::Context sp;
    sp_panst* p = nullptr;
    sp_panst_create(&p);
    sp_panst_init(sp, p);
    EXPECT_EQ(p->pan, 0.0f);
    struct Case {
        float pan, outL, outR;
    };
    // Input left 1, right 0.5.
    const float h = std::sqrt(0.5f);
    // At -0.5 the angle is pi/4, so the right channel keeps 0.707 of its 0.5 and gives as much to
    // the left: 1.354 and 0.354. Pans of 7 and -7 must act as 1 and -1.
    for (Case c : {Case{0, 1, 0.5f}, Case{-1, 1.5f, 0}, Case{1, 0, 1.5f}, Case{-0.5f, 1 + 0.5f * h, 0.5f * h},
                   Case{0.5f, h, 0.5f + h}, Case{7, 0, 1.5f}, Case{-7, 1.5f, 0}}) {
        SCOPED_TRACE(c.pan);
        p->pan = c.pan;
        float l = 1, r = 0.5f, ol = 0, orr = 0;
        sp_panst_compute(sp, p, &l, &r, &ol, &orr);
        // The tolerance leaves room for the polynomial sine, whose error stays below 4e-6.
        EXPECT_NEAR(ol, c.outL, 1e-5);
        EXPECT_NEAR(orr, c.outR, 1e-5);
    }
    // The moved channel keeps its power across the sweep.
    for (float pan = -1; pan <= 1; pan += 0.125f) {
        p->pan = pan;
        // The signal sits in the far channel alone, so the outputs are its kept and moved parts,
        // whose squares must add up to 1.
        float l = pan < 0 ? 0.0f : 1.0f, r = pan < 0 ? 1.0f : 0.0f, ol = 0, orr = 0;
        sp_panst_compute(sp, p, &l, &r, &ol, &orr);
        EXPECT_NEAR(ol * ol + orr * orr, 1.0f, 1e-5);
    }
    sp_panst_destroy(&p);
}

// A block gives the samples of one frame at a time, apart and in place, at either side's pans.
TEST(sp_panst, ABlockGivesTheSamplesOfOneFrameAtATime) {
    spm::Context sp;
    sp_panst* p = nullptr;
    sp_panst_create(&p);
    sp_panst_init(sp, p);
    // Nine groups of four and one frame over, so both the vector loop and the remainder loop run.
    constexpr std::size_t n = 37;
    std::vector<float> l(n), r(n);
    for (std::size_t i = 0; i < n; ++i) l[i] = std::sin(0.7f * i), r[i] = std::cos(1.3f * i) * 0.6f;
    for (float pan : {-1.0f, -0.3f, 0.0f, 0.45f, 1.0f}) {
        SCOPED_TRACE(pan);
        p->pan = pan;
        std::vector<float> wantL(n), wantR(n), outL(n), outR(n);
        for (std::size_t i = 0; i < n; ++i) sp_panst_compute(sp, p, &l[i], &r[i], &wantL[i], &wantR[i]);
        sp_panst_compute_block(sp, p, l.data(), r.data(), outL.data(), outR.data(), n);
        // Compares bits, which is stricter than ==: 0 and -0 would differ.
        EXPECT_EQ(0, std::memcmp(outL.data(), wantL.data(), n * sizeof(float)));
        EXPECT_EQ(0, std::memcmp(outR.data(), wantR.data(), n * sizeof(float)));
        std::vector<float> inL = l, inR = r;
        // Each group must load both inputs before storing either output, or the second result
        // would be made from samples already overwritten. Copies keep l and r intact for the next
        // pan.
        sp_panst_compute_block(sp, p, inL.data(), inR.data(), inL.data(), inR.data(), n);
        EXPECT_EQ(0, std::memcmp(inL.data(), wantL.data(), n * sizeof(float)));
        EXPECT_EQ(0, std::memcmp(inR.data(), wantR.data(), n * sizeof(float)));
    }
    sp_panst_destroy(&p);
}
