/*
 * Checks a forward and inverse round trip on a known signal, then the requests that get no
 * configuration.
 */
#include "platform/accelerate/kiss_fftr.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(kiss_fftr, ForwardFindsTheHarmonicAndInverseIsUnnormalised) {
    const int n = 1024;
    kiss_fftr_cfg fwd = kiss_fftr_alloc(n, 0, nullptr, nullptr);
    kiss_fftr_cfg inv = kiss_fftr_alloc(n, 1, nullptr, nullptr);
    ASSERT_NE(fwd, nullptr);
    ASSERT_NE(inv, nullptr);
    std::vector<float> x(n), back(n);
    // An offset of 0.25 and five whole cosine cycles: bin 0 is 0.25 · 1024 = 256, bin 5 is 1024 /
    // 2 = 512, and bin 6 stays near zero.
    for (int i = 0; i < n; ++i) x[i] = 0.25f + std::cos(2 * M_PI * 5 * i / n);
    std::vector<kiss_fft_cpx> bins(n / 2 + 1);
    kiss_fftr(fwd, x.data(), bins.data());
    EXPECT_NEAR(bins[0].r, 0.25f * n, 1e-2);
    EXPECT_NEAR(bins[5].r, n / 2.0f, 1e-2);
    EXPECT_NEAR(std::hypot(bins[6].r, bins[6].i), 0.0f, 1e-2);
    kiss_fftri(inv, bins.data(), back.data());
    for (int i = 0; i < n; ++i) ASSERT_NEAR(back[i], n * x[i], 1e-2);
    kiss_fftr_free(fwd);
    kiss_fftr_free(inv);
}

TEST(kiss_fftr, RefusesOddLengthsAndCallerMemory) {
    char mem[64];
    std::size_t len = 64;
    EXPECT_EQ(kiss_fftr_alloc(1023, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(kiss_fftr_alloc(0, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(kiss_fftr_alloc(16, 0, mem, &len), nullptr);
    // Freeing null does nothing, so a refused configuration may be passed on.
    kiss_fftr_free(nullptr);
}
