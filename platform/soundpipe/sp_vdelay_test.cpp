/*
 * Checks echo times, echo levels and decay by feeding impulses and sines through the delay sample
 * by sample. The contexts run at 1000 Hz, so a delay in milliseconds equals its length in samples.
 */
#include "platform/soundpipe/sp_vdelay.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/soundpipe/testing/sp_measure.hpp"

namespace {
spm::Signal run(sp_data* sp, sp_vdelay* vd, const spm::Signal& in) {
    spm::Signal out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        // Compute takes a pointer to non-const input, so each sample is copied out of the const
        // signal.
        float x = in[i];
        sp_vdelay_compute(sp, vd, &x, &out[i]);
    }
    return out;
}
spm::Signal impulse(std::size_t n) {
    spm::Signal s(n, 0.0f);
    s[0] = 1;
    return s;
}
}  // namespace

TEST(sp_vdelay, DelaysByTheSetTimeWithFeedbackEchoes) {
    spm::Context sp(1000);
    sp_vdelay* vd = nullptr;
    sp_vdelay_create(&vd);
    sp_vdelay_init(sp, vd, 1.0f);
    EXPECT_EQ(vd->del, 0.0f);
    EXPECT_EQ(vd->feedback, 0.0f);
    struct Case {
        float del, feedback;
        std::size_t at;   // first echo
        float second;     // level of the echo at 2 * at
    };
    for (Case c : {Case{0.1f, 0, 100, 0}, Case{0.25f, 0.5f, 250, 0.5f}, Case{0.001f, 0.9f, 1, 0.9f},
                   Case{3.0f, 0, 1000, 0}}) {  // beyond maxdel: held at 1 s
        SCOPED_TRACE(c.del);
        // Reset clears only the line, so the echoes of one case cannot leak into the next; del and
        // feedback are set afresh below.
        sp_vdelay_reset(sp, vd);
        vd->del = c.del;
        vd->feedback = c.feedback;
        // The extra sample makes index 2 * at, the second echo, part of the output.
        auto out = run(sp, vd, impulse(2 * c.at + 1));
        EXPECT_EQ(spm::peak(out, 0, c.at), 0.0);
        EXPECT_NEAR(out[c.at], 1.0f, 1e-4);
        EXPECT_NEAR(out[2 * c.at], c.second, 1e-4);
    }
    // Zero delay is a straight wire; a fractional delay splits the impulse.
    vd->feedback = 0;
    vd->del = 0;
    sp_vdelay_reset(sp, vd);
    auto wire = spm::sine(50, 1000, 100);
    EXPECT_EQ(run(sp, vd, wire), wire);
    // 10.5 samples of delay put half of the impulse at index 10 and half at 11.
    vd->del = 0.0105f;
    sp_vdelay_reset(sp, vd);
    auto split = run(sp, vd, impulse(20));
    EXPECT_NEAR(split[10], 0.5f, 1e-3);
    EXPECT_NEAR(split[11], 0.5f, 1e-3);
    sp_vdelay_destroy(&vd);
}

TEST(sp_vdelay, ResetSilencesTheLineAndFullFeedbackStillDies) {
    spm::Context sp(1000);
    sp_vdelay* vd = nullptr;
    sp_vdelay_create(&vd);
    sp_vdelay_init(sp, vd, 10.0f);
    vd->del = 0.05f;
    // Compute holds this to 0.999, so the loop loses a little on each pass.
    vd->feedback = 1.0f;
    auto rung = run(sp, vd, spm::sine(30, 1000, 200));
    EXPECT_GT(spm::peak(rung, 100), 0.5);
    sp_vdelay_reset(sp, vd);
    EXPECT_EQ(spm::peak(run(sp, vd, spm::Signal(200, 0.0f))), 0.0);

    auto tail = run(sp, vd, impulse(200000));
    EXPECT_TRUE(spm::finite(tail));
    // After 190000 samples the impulse has gone round the 50-sample loop about 3800 times, and
    // 0.999^3800 is about 0.022.
    EXPECT_LT(spm::peak(tail, 190000), 0.1);
    sp_vdelay_destroy(&vd);
}
