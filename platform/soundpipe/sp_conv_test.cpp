/*
 * Runs a decaying cosine response through the convolver and compares each output sample with a
 * direct sum over the same response, shifted by the partition actually used. Each case also counts
 * allocations during compute. A second test runs the module with no response at all.
 */
#include "platform/soundpipe/sp_conv.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/soundpipe/testing/sp_measure.hpp"
#include "platform/testing/AllocationCounter.hpp"

TEST(sp_conv, EqualsDirectConvolutionDelayedByOnePartition) {
    spm::Context sp(44100);
    struct Case {
        std::size_t irLen;
        float partition;
        std::size_t latency;  // the partition as used
    };
    // The cases cover a response shorter than its partition (5 in 8), one filling it exactly (64),
    // one spread over several (100 over four of 32), and a length that is rounded up (100 becomes
    // 128).
    for (Case c : {Case{5, 8, 8}, Case{100, 32, 32}, Case{64, 64, 64}, Case{300, 100, 128}, Case{20, 2048, 2048}}) {
        SCOPED_TRACE(c.irLen);
        sp_ftbl* ir = nullptr;
        sp_ftbl_create(sp, &ir, c.irLen);
        for (std::size_t i = 0; i < c.irLen; ++i) ir->tbl[i] = std::cos(0.3f * i) * std::exp(-0.01f * i);
        sp_conv* conv = nullptr;
        sp_conv_create(&conv);
        sp_conv_init(sp, conv, ir, c.partition);

        // Only the first 1000 samples are non-zero, so the last 500 outputs lie past the
        // response's tail and must be near silence.
        spm::Signal in(c.latency + c.irLen + 1500);
        for (std::size_t i = 0; i < 1000; ++i) in[i] = std::sin(0.05f * i) + (i % 7 == 0 ? 0.5f : 0.0f);
        spm::Signal out(in.size());
        {
            AllocationCounter counter;
            for (std::size_t i = 0; i < in.size(); ++i) sp_conv_compute(sp, conv, &in[i], &out[i]);
            EXPECT_EQ(counter.count(), 0u);
        }
        double worst = 0;
        for (std::size_t n = 0; n < in.size(); ++n) {
            double direct = 0;
            // The indices are unsigned, so n - latency would wrap before the latency has passed;
            // until then the expected output is 0.
            if (n >= c.latency)
                for (std::size_t k = 0; k < c.irLen && k <= n - c.latency; ++k) direct += ir->tbl[k] * in[n - c.latency - k];
            worst = std::fmax(worst, std::fabs(direct - out[n]));
        }
        EXPECT_LT(worst, 1e-4);
        sp_conv_destroy(&conv);
        sp_ftbl_destroy(&ir);
    }
}

TEST(sp_conv, MissingResponseIsSilent) {
    spm::Context sp;
    sp_conv* conv = nullptr;
    sp_conv_create(&conv);
    sp_conv_init(sp, conv, nullptr, 2048);
    // y starts at 1 so the check passes only if compute really writes a zero.
    float x = 1, y = 1;
    sp_conv_compute(sp, conv, &x, &y);
    EXPECT_EQ(y, 0.0f);
    sp_conv_destroy(&conv);
}
