#include "platform/soundpipe/sp_comb.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/soundpipe/testing/sp_measure.hpp"

namespace {
spm::Signal impulseResponse(sp_data* sp, sp_comb* c, std::size_t n) {
    spm::Signal out(n);
    for (std::size_t i = 0; i < n; ++i) {
        float x = i == 0 ? 1.0f : 0.0f;
        sp_comb_compute(sp, c, &x, &out[i]);
    }
    return out;
}
}  // namespace

TEST(sp_comb, EchoesEveryLoopAndFallsBy60dBInTheReverbTime) {
    spm::Context sp(10000);
    struct Case {
        float looptime, revtime;
        std::size_t loop;
    };
    for (Case c : {Case{0.1f, 1.0f, 1000}, Case{0.0123f, 0.5f, 123}, Case{0.05f, 3.0f, 500}}) {
        SCOPED_TRACE(c.looptime);
        sp_comb* comb = nullptr;
        sp_comb_create(&comb);
        sp_comb_init(sp, comb, c.looptime);
        EXPECT_EQ(comb->revtime, 1.0f);
        comb->revtime = c.revtime;
        auto ir = impulseResponse(sp, comb, 4 * c.loop + 1);
        EXPECT_EQ(ir[c.loop - 1], 0.0f);
        EXPECT_FLOAT_EQ(ir[c.loop], 1.0f);
        const double g = std::pow(10.0, -3.0 * c.looptime / c.revtime);
        EXPECT_NEAR(ir[2 * c.loop], g, 1e-4);
        EXPECT_NEAR(ir[4 * c.loop], g * g * g, 1e-4);
        EXPECT_EQ(spm::peak(ir, c.loop + 1, 2 * c.loop), 0.0);
        sp_comb_destroy(&comb);
    }
}

TEST(sp_comb, AnyReverbTimeStaysBounded) {
    spm::Context sp(10000);
    for (float rev : {0.0f, -2.0f, NAN, 1e30f, INFINITY}) {
        SCOPED_TRACE(rev);
        sp_comb* comb = nullptr;
        sp_comb_create(&comb);
        sp_comb_init(sp, comb, 0.001f);
        comb->revtime = rev;
        float peak = 0;
        for (int i = 0; i < 200000; ++i) {
            float x = 1.0f, y = 0;  // a DC input is the worst case for a comb
            sp_comb_compute(sp, comb, &x, &y);
            ASSERT_TRUE(std::isfinite(y));
            peak = std::fmax(peak, std::fabs(y));
        }
        EXPECT_LE(peak, 20001.0f);
        if (!(rev > 0)) {
            EXPECT_EQ(peak, 1.0f);  // one echo only
        }
        sp_comb_destroy(&comb);
    }
}
