/*
 * Runs a constant 1 through the kernel, so that the output is the envelope itself, across the
 * closed gate, the attack and the release.
 */
#include "brindle/kernels/modulation/BRAmplitudeEnvelopeDSP.hpp"

#include <gtest/gtest.h>

#include "brindle/kernels/testing/BRKernelHarness.hpp"

namespace {

TEST(BRAmplitudeEnvelopeDSPTest, SilentUntilStartedThenReleasesWhenStopped) {
    BRKernelHarness h(createAmplitudeEnvelopeDSP(2, 44100));
    EXPECT_TRUE(h.kernel->isPlaying()) << "started from construction, yet the gate is closed";
    const auto one = [](std::uint32_t, std::uint64_t) { return 1.0f; };
    auto out = h.run(4410, 441, one);
    EXPECT_EQ(out[1][4409], 0.0f);

    h.kernel->start();
    out = h.run(22050, 441, one);  // attack and decay of 0.1 s, sustain 1
    EXPECT_GT(out[0][2000], 0.0f);
    // Half a second covers the 0.2 s of attack and decay, leaving the sustain level of 1.
    EXPECT_NEAR(out[0][22049], 1.0f, 1e-3);
    EXPECT_EQ(out[0][22049], out[1][22049]);

    h.kernel->stop();
    out = h.run(22050, 441, one);
    // Frame 100 is only 2.3 ms into a release of 0.1 s.
    EXPECT_GT(out[0][100], 0.5f) << "a release, not a cut";
    EXPECT_LT(out[0][22049], 1e-3f);
}

}  // namespace
