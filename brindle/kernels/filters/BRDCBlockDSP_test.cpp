/*
 * Checks that the DC blocker removes a different offset from each channel while leaving a 440 Hz
 * sine at its level.
 */
#include "brindle/kernels/filters/BRDCBlockDSP.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "brindle/kernels/testing/BRKernelHarness.hpp"

namespace {

TEST(BRDCBlockDSPTest, RemovesAnOffsetAndKeepsTheSignal) {
    BRKernelHarness h(createDCBlockDSP(2, 44100));
    const auto offsetSine = [](std::uint32_t c, std::uint64_t n) {
        return (c == 0 ? 0.5f : -0.3f) + static_cast<float>(0.2 * std::sin(2 * std::numbers::pi * 440 * n / 44100.0));
    };
    const auto out = h.run(44100, 256, offsetSine);
    for (std::uint32_t c = 0; c < 2; ++c) {
        double mean = 0;
        // Only the second half is averaged, so the filter's settling does not count.
        for (std::size_t i = 22050; i < 44100; ++i) mean += out[c][i];
        EXPECT_NEAR(mean / 22050, 0.0, 1e-3);
        // A sine of amplitude 0.2 has an RMS of about 0.141.
        EXPECT_NEAR(BRRms(out[c], 22050), 0.2 / std::sqrt(2.0), 0.01);
    }
}

}  // namespace
