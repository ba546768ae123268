#include "platform/soundpipe/sp_compressor.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/soundpipe/testing/sp_measure.hpp"

namespace {
constexpr int kRate = 44100;

spm::Signal compress(float ratio, float thresh, double amp, float atk = 0.001f, float rel = 0.2f) {
    spm::Context sp(kRate);
    sp_compressor* c = nullptr;
    sp_compressor_create(&c);
    sp_compressor_init(sp, c);
    c->ratio = ratio;
    c->thresh = thresh;
    c->atk = atk;
    c->rel = rel;
    auto in = spm::sine(1000, kRate, kRate, amp);
    spm::Signal out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) sp_compressor_compute(sp, c, &in[i], &out[i]);
    sp_compressor_destroy(&c);
    return out;
}
}  // namespace

TEST(sp_compressor, ReducesTheLevelAboveThresholdByTheRatio) {
    struct Case {
        float ratio, thresh;
        double amp, expectedDb;  // output peak
    };
    for (Case c : {Case{1, -20, 1, 0}, Case{2, -20, 1, -10}, Case{4, -20, 1, -15}, Case{10, -20, 1, -18},
                   Case{100, -30, 1, -29.7}, Case{4, -20, 0.05, spm::db(0.05)}, Case{4, -6, 0.5, -6.02 - 0.0}}) {
        SCOPED_TRACE(c.ratio);
        auto out = compress(c.ratio, c.thresh, c.amp);
        EXPECT_NEAR(spm::db(spm::peak(out, kRate / 2)), c.expectedDb, 0.3);
    }
    // A slow attack lets the start through before the gain comes down.
    auto slow = compress(10, -20, 1, 0.1f, 0.2f);
    EXPECT_GT(spm::peak(slow, 0, kRate / 100), 3 * spm::peak(slow, kRate / 2));
}

TEST(sp_compressor, RatiosBelowOneExpandWithinLimits) {
    auto out = compress(0.01f, -100, 1);
    EXPECT_TRUE(spm::finite(out));
    EXPECT_NEAR(spm::db(spm::peak(out, kRate / 2)), 24.0, 0.3);
    EXPECT_NEAR(spm::db(spm::peak(compress(0, -20, 1), kRate / 2)), 0.0, 0.3);  // 0 acts as 1
}
