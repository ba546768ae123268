// The saturator's curve: odd, monotonic, unity at ±1, a drive-20 curve close to full scale for
// small inputs, and silence from silence.
#include "brindle/kernels/guitar/RageProcessor.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The settled output for a constant input (the low-pass passes DC).
float settled(float x, float p, float n) {
    RageProcessor rage(44100);
    float y = 0;
    for (int i = 0; i < 2000; ++i) y = rage.doRage(x, p, n);
    return y;
}

float curve(float x, float k) {
    const float once = std::atan(k * x) / std::atan(k);
    return std::atan(k * once) / std::atan(k);
}

TEST(RageProcessorTest, FollowsTheTwoStageArctangentCurve) {
    RageProcessor silent(44100);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(silent.doRage(0, 20, 20), 0.0f);

    struct Case {
        float x, drive;
    };
    for (Case c : {Case{0.1f, 2}, Case{0.5f, 2}, Case{1, 2}, Case{-0.3f, 10}, Case{0.05f, 20}, Case{3, 20}}) {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR(settled(c.x, c.drive, c.drive), curve(c.x, c.drive), 1e-4f);
    }
    EXPECT_NEAR(settled(1, 5, 5), 1.0f, 1e-4f);
    EXPECT_NEAR(settled(-1, 5, 5), -1.0f, 1e-4f);
    EXPECT_GT(settled(10, 20, 20), 0.99f);
    // Odd and monotonic.
    EXPECT_NEAR(settled(-0.4f, 4, 4), -settled(0.4f, 4, 4), 1e-6f);
    EXPECT_LT(settled(0.2f, 4, 4), settled(0.4f, 4, 4));
    // A zero drive is the identity, not a division by zero.
    EXPECT_NEAR(settled(0.3f, 0, 0), 0.3f, 1e-5f);
}

}  // namespace
