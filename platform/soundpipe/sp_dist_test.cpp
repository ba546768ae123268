#include "platform/soundpipe/sp_dist.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/soundpipe/testing/sp_measure.hpp"

namespace {
float shape(sp_data* sp, sp_dist* d, float x) {
    float out = 0;
    sp_dist_compute(sp, d, &x, &out);
    return out;
}
}  // namespace

TEST(sp_dist, IsAScaledTanhWithFlatShapesAndBendsEachHalfByItsShape) {
    spm::Context sp;
    sp_dist* d = nullptr;
    sp_dist_create(&d);
    sp_dist_init(sp, d);
    EXPECT_EQ(d->pregain, 2.0f);
    EXPECT_EQ(d->postgain, 0.5f);
    for (float x = -3; x <= 3; x += 0.05f) EXPECT_NEAR(shape(sp, d, x), 0.5f * std::tanh(2.0f * x), 1e-6f);

    // A negative shape folds its half back toward 0 for loud input; the other half stays flat.
    d->shape2 = -1;
    EXPECT_LT(std::fabs(shape(sp, d, -3)), 0.1f);
    EXPECT_NEAR(shape(sp, d, 3), 0.5f, 1e-3f);
    // A positive shape lets that half rise past the clip level; the two halves then differ.
    d->shape2 = 0;
    d->shape1 = 0.5f;
    EXPECT_GT(shape(sp, d, 1), 0.6f);
    EXPECT_NEAR(shape(sp, d, -1), -0.5f * std::tanh(2.0f), 0.01f);

    // Every corner of the ranges, with loud and odd input, stays finite and bounded.
    for (float pre : {0.0f, 10.0f})
        for (float post : {0.0f, 10.0f})
            for (float s1 : {-10.0f, 0.0f, 10.0f})
                for (float s2 : {-10.0f, 10.0f})
                    for (float x : {-100.0f, -1.0f, -1e-3f, 0.0f, 1e-3f, 1.0f, 100.0f, NAN, INFINITY}) {
                        d->pregain = pre, d->postgain = post, d->shape1 = s1, d->shape2 = s2;
                        float y = shape(sp, d, x);
                        EXPECT_TRUE(std::isfinite(y));
                        EXPECT_LE(std::fabs(y), 4 * post + 1e-5f);
                    }
    sp_dist_destroy(&d);
}
