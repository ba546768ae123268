/*
 * Runs whole signals through a fresh follower and checks the settled level, the settling speed and
 * the handling of NaN input.
 */
#include "platform/soundpipe/sp_rms.hpp"

#include <gtest/gtest.h>

#include "platform/soundpipe/testing/sp_measure.hpp"

namespace {
spm::Signal follow(const spm::Signal& in, float ihp) {
    spm::Context sp(44100);
    sp_rms* r = nullptr;
    sp_rms_create(&r);
    r->ihp = ihp;
    sp_rms_init(sp, r);
    spm::Signal out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        float x = in[i];
        sp_rms_compute(sp, r, &x, &out[i]);
    }
    sp_rms_destroy(&r);
    return out;
}
}  // namespace

TEST(sp_rms, SettlesAtTheRMSLevelAtTheSpeedOfItsHalfPowerPoint) {
    const std::size_t n = 44100;
    for (float amp : {0.1f, 0.8f}) {
        auto out = follow(spm::sine(440, 44100, n, amp), 10);
        EXPECT_NEAR(out.back(), amp / std::sqrt(2.0), amp * 0.01);
    }
    // A higher half-power point settles sooner: compare the level 10 ms in.
    auto slow = follow(spm::sine(440, 44100, n, 0.5), 5);
    // Sample 441 is 10 ms in. The mean square has then reached about 1 - exp(-2 pi * ihp * 0.01):
    // 0.27 at 5 Hz and 0.96 at 50 Hz, whose roots are 0.52 and 0.98 of the final 0.3536.
    auto fast = follow(spm::sine(440, 44100, n, 0.5), 50);
    EXPECT_LT(slow[441], 0.6 * 0.3536);
    EXPECT_NEAR(fast[441], 0.3536, 0.015);
    // Non-finite input counts as silence; silence decays to 0.
    spm::Signal bad(n, std::numeric_limits<float>::quiet_NaN());
    auto zero = follow(bad, 10);
    EXPECT_EQ(zero.back(), 0.0f);
}
