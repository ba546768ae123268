/*
 * Checks the convolution kernel's life cycle and gain with a two-tap response, and that the
 * variable delay's clear leaves nothing to be heard.
 */
#include "brindle/kernels/reverbs/BRConvolutionDSP.hpp"

#include <gtest/gtest.h>

#include "brindle/kernels/reverbs/BRVariableDelayDSP.hpp"
#include "brindle/kernels/testing/BRKernelHarness.hpp"

namespace {

auto impulse = [](std::uint32_t, std::uint64_t n) { return n == 0 ? 1.0f : 0.0f; };

TEST(BRConvolutionDSPTest, ConvolvesAtAFixedGainOnceTheEngineIsMade) {
    BRKernelHarness h(createConvolutionDSP(2, 44100));
    auto response = std::make_unique<float[]>(300);
    response[0] = 1.0f;
    response[299] = -0.5f;
    h.kernel->setUpTable(response.get(), 300);
    response.reset();  // the kernel keeps its own copy
    h.kernel->setPartitionLength(64);

    auto out = h.run(512, 128, impulse);
    EXPECT_EQ(out[0][0], 1.0f) << "no engine yet: the input passes";

    h.kernel->initConvolutionEngine();
    out = h.run(1024, 128, impulse);
    std::vector<std::pair<std::size_t, float>> taps;
    // The threshold drops transform round-off; the smaller expected tap, 0.025, lies far above it.
    for (std::size_t i = 0; i < out[0].size(); ++i)
        if (std::fabs(out[0][i]) > 1e-4f) taps.emplace_back(i, out[0][i]);
    ASSERT_EQ(taps.size(), 2u);
    // Only the distance between the taps is checked, since any latency of the engine moves both
    // alike.
    EXPECT_EQ(taps[1].first - taps[0].first, 299u);
    // The response's 1.0 and -0.5, times the output gain of 0.05, give 0.05 and -0.025.
    EXPECT_NEAR(taps[0].second, 0.05f, 1e-5);
    EXPECT_NEAR(taps[1].second, -0.025f, 1e-5);

    h.kernel->deinit();
    out = h.run(256, 128, impulse);
    EXPECT_EQ(out[1][0], 1.0f) << "after deinit the input passes";
}

TEST(BRVariableDelayDSPTest, ClearSilencesTheDelayedSignalAtOnce) {
    BRKernelHarness h(createVariableDelayDSP(2, 44100));
    // 12 s is above the 10 s maximum, so it is held there.
    h.kernel->setParameter(0, 12.0f, true);
    EXPECT_EQ(h.kernel->getParameter(0), 10.0f);
    h.kernel->setParameter(0, 0.01f, true);
    // At 0.01 s (441 samples) and feedback 0.9 the echoes would outlast the 2048 frames read
    // below, so exact zeros show that the lines were emptied.
    h.kernel->setParameter(1, 0.9f, true);
    h.fillSines();
    h.render(2048);
    h.kernel->clear();
    h.fillConstant(0.0f);
    h.render(2048);
    for (std::uint32_t i = 0; i < 2048; ++i) ASSERT_EQ(h.output(0)[i], 0.0f) << i;
}

}  // namespace
