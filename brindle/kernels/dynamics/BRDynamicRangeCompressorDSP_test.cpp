/*
 * Checks the compression reading against a loud sine at several settings, and that writing to its
 * address has no effect.
 */
#include "brindle/kernels/dynamics/BRDynamicRangeCompressorDSP.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "brindle/kernels/testing/BRKernelHarness.hpp"

namespace {

auto loudSine = [](std::uint32_t, std::uint64_t n) {
    return static_cast<float>(0.9 * std::sin(2 * std::numbers::pi * 440 * n / 44100.0));
};

TEST(BRDynamicRangeCompressorDSPTest, CompressionAmountMeasuresTheGainReduction) {
    struct Case {
        const char* name;
        float ratio, threshold;
        bool stopped;
        double low, high;  // bounds of the amount after a second of a loud sine
    };
    // At ratio 1 the output should match the input, so the reading stays near 0; a stopped kernel
    // must read exactly 0.
    const Case cases[] = {
        {"ratio 1", 1, 0, false, 0.0, 1e-3},
        {"stopped", 8, -30, true, 0.0, 0.0},
        {"ratio 8 at -30 dB", 8, -30, false, 0.2, 0.9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BRKernelHarness h(createDynamicRangeCompressorDSP(2, 44100));
        h.kernel->setParameter(0, c.ratio, true);
        h.kernel->setParameter(1, c.threshold, true);
        h.kernel->setParameter(2, 0.001f, true);
        if (c.stopped) h.kernel->stop();
        const auto out = h.run(44100, 512, loudSine);
        const float amount = h.kernel->getParameter(5);
        EXPECT_GE(amount, c.low);
        EXPECT_LE(amount, c.high);
        if (!c.stopped && c.ratio > 1) {
            // The sine's own RMS is 0.9 / √2 ≈ 0.636, so the compressed output must stay below
            // about 0.318.
            EXPECT_LT(BRRms(out[0], 22050), 0.5 * 0.9 / std::sqrt(2.0));
        }
    }
}

TEST(BRDynamicRangeCompressorDSPTest, TheReadingCannotBeSet) {
    BRKernelHarness h(createDynamicRangeCompressorDSP(2, 44100));
    // getParameter(5) returns the atomic reading, which starts at 0, so 3 must not come back.
    h.kernel->setParameter(5, 3.0f, true);
    EXPECT_EQ(h.kernel->getParameter(5), 0.0f);
}

}  // namespace
