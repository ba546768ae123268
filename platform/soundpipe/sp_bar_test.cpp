/*
 * Strikes a bar model and checks its decay time, level and stability. The decay test measures the
 * rendered ring with fall30, while the second test runs an unstruck bar and then combinations of
 * end conditions with the lowest and highest settings. Each case gets a fresh bar, so no ringing
 * carries over.
 */
#include "platform/soundpipe/sp_bar.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/soundpipe/testing/sp_generate.hpp"

namespace {
// The caller owns the bar and must release it with sp_bar_destroy.
sp_bar* makeBar(sp_data* sp) {
    sp_bar* b = nullptr;
    sp_bar_create(&b);
    sp_bar_init(sp, b, 3, 0.0001f);
    return b;
}

// Seconds until the level, in 10 ms windows, has fallen 30 dB below its loudest window.
double fall30(const spm::Signal& s, double sr) {
    const auto w = static_cast<std::size_t>(sr / 100);
    double loudest = 0, loudestAt = 0;
    for (std::size_t i = 0; i + w <= s.size(); i += w) {
        const double r = spm::rms(s, i, i + w);
        if (r > loudest) loudest = r, loudestAt = double(i);
        // -30 dB is an amplitude ratio of 10^(-30/20) = 10^-1.5, about 0.032. A louder window
        // restarts the timing, and a ring that does not fall far enough returns the whole length.
        if (loudest > 0 && r < loudest * std::pow(10.0, -1.5)) return (double(i) - loudestAt) / sr;
    }
    return double(s.size()) / sr;
}
}  // namespace

TEST(sp_bar, RingsDownBy30dBOverItsDecayTime) {
    spm::Context sp;
    for (float t30 : {0.5f, 1.0f, 3.0f}) {
        sp_bar* b = makeBar(sp);
        b->T30 = t30;
        // Rendering 1.6 times the decay plus 0.2 s leaves room for the slowest accepted result,
        // 1.3 times T30.
        const auto s = spm::render(sp.sp, b, sp_bar_compute, static_cast<std::size_t>(44100 * (t30 * 1.6 + 0.2)), true);
        EXPECT_NEAR(fall30(s, 44100), t30, t30 * 0.3) << t30;
        EXPECT_LT(spm::peak(s), 1.0);
        EXPECT_GT(spm::peak(s), 0.1);
        sp_bar_destroy(&b);
    }
}

TEST(sp_bar, IsSilentUntilStruckAndStaysFiniteAtEveryCorner) {
    spm::Context sp;
    sp_bar* quiet = makeBar(sp);
    EXPECT_EQ(spm::peak(spm::render(sp.sp, quiet, sp_bar_compute, 2000)), 0.0);
    sp_bar_destroy(&quiet);
    // 2.5 rounds away from zero to 3, so it selects a free end.
    for (float bcL : {1.0f, 2.0f, 2.5f, 3.0f})
        for (float bcR : {1.0f, 3.0f})
            for (bool high : {false, true}) {
                sp_bar* b = makeBar(sp);
                b->bcL = bcL;
                b->bcR = bcR;
                b->T30 = high ? 10 : 0;
                b->scan = high ? 100 : 0;
                b->pos = high ? 1 : 0;
                b->vel = high ? 1000 : 0;
                b->wid = high ? 1 : 0;
                const auto s = spm::render(sp.sp, b, sp_bar_compute, 20000, true);
                EXPECT_TRUE(spm::finite(s)) << bcL << " " << bcR << " " << high;
                EXPECT_LT(spm::peak(s), 4.0) << bcL << " " << bcR << " " << high;
                sp_bar_destroy(&b);
            }
}
