/*
 * Checks the root mean square over strides 2 and 1 and over no samples.
 */
#include "platform/accelerate/vDSP.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(vDSP, RootMeanSquareOverAStride) {
    std::vector<float> v{3, 100, -4, 100};
    float rms = -1;
    vDSP_rmsqv(v.data(), 2, &rms, 2);
    // (3² + (−4)²) / 2 = 12.5.
    EXPECT_FLOAT_EQ(rms, std::sqrt(12.5f));
    vDSP_rmsqv(v.data(), 1, &rms, 1);
    EXPECT_FLOAT_EQ(rms, 3.0f);
    vDSP_rmsqv(v.data(), 1, &rms, 0);
    EXPECT_EQ(rms, 0.0f);
}
