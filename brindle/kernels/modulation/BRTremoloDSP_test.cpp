#include "brindle/kernels/modulation/BRTremoloDSP.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>
#include <thread>

#include "brindle/kernels/modulation/BRAutoPannerDSP.hpp"
#include "brindle/kernels/testing/BRKernelHarness.hpp"

namespace {

// The node's positive-sine table: 0.5 + 0.5 sin, 4096 points.
void sendPositiveSine(BRDSPBase& k) {
    k.setupWaveform(4096);
    for (std::uint32_t i = 0; i < 4096; ++i)
        k.setWaveformValue(i, static_cast<float>(0.5 + 0.5 * std::sin(2 * std::numbers::pi * i / 4096)));
}

// The factory's kernel, the table sent, then the allocation-time init and reset.
BRKernelHarness harnessWithTable(BRDSPBase* (*factory)(int, double), void (*send)(BRDSPBase&)) {
    BRDSPBase* k = factory(2, 44100);
    send(*k);
    return BRKernelHarness(k);
}

TEST(BRTremoloDSPTest, DepthAndTableShapeTheGain) {
    struct Case {
        const char* name;
        float depth;
        void (*send)(BRDSPBase&);
        float expected;  // every output sample for a constant 0.8 input
    };
    const Case cases[] = {
        {"constant 1 at depth 1 silences",
         1.0f,
         [](BRDSPBase& k) {
             k.setupWaveform(16);
             for (std::uint32_t i = 0; i < 16; ++i) k.setWaveformValue(i, 1.0f);
         },
         0.0f},
        {"depth 0 passes", 0.0f, sendPositiveSine, 0.8f},
        {"no table passes", 1.0f, [](BRDSPBase&) {}, 0.8f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto h = harnessWithTable(createTremoloDSP, c.send);
        h.kernel->setParameter(1, c.depth, true);
        h.fillConstant(0.8f);
        h.render(1024);
        for (std::uint32_t ch = 0; ch < 2; ++ch)
            for (std::uint32_t i = 0; i < 1024; i += 37) EXPECT_NEAR(h.output(ch)[i], c.expected, 1e-6);
    }
}

TEST(BRTremoloDSPTest, ModulatesAtTheSetFrequencyWithTheChannelsOnSuccessiveValues) {
    auto h = harnessWithTable(createTremoloDSP, sendPositiveSine);
    h.kernel->setParameter(0, 5.0f, true);
    h.kernel->setParameter(1, 1.0f, true);
    const auto out = h.run(44100, 256, [](std::uint32_t, std::uint64_t) { return 1.0f; });
    // Gain minima (1 − v at v = 1) fall every 1/5 s.
    std::vector<std::size_t> minima;
    for (std::size_t i = 1; i + 1 < out[0].size(); ++i)
        if (out[0][i] < 0.01f && out[0][i] <= out[0][i - 1] && out[0][i] < out[0][i + 1]) minima.push_back(i);
    ASSERT_GE(minima.size(), 4u);
    EXPECT_NEAR(static_cast<double>(minima[2] - minima[1]), 44100.0 / 5, 20.0);
    // The right channel takes the oscillator's next value: slightly different, never far apart.
    EXPECT_NE(out[0][1000], out[1][1000]);
    EXPECT_NEAR(out[0][1000], out[1][1000], 0.01);
    EXPECT_EQ(h.kernel->getParameter(0), 5.0f);
}

// The tremolo and the auto-panner, four frames at a time or one: the same samples, bit for bit,
// at depths that pan or swing past the ends.
TEST(BRTremoloDSPTest, AnyCycleGivesTheSamplesOfOneFrameAtATime) {
    auto noise = [](std::uint32_t c, std::uint64_t n) {
        return static_cast<float>(((n * 2654435761u + c * 40503u) >> 7) % 2001) / 1000.0f - 1.0f;
    };
    for (auto factory : {createTremoloDSP, createAutoPannerDSP}) {
        for (float depth : {0.8f, 1.0f, 3.0f}) {
            std::vector<std::vector<float>> outs[3];
            const std::uint32_t cycles[3] = {1, 256, 37};
            for (int k = 0; k < 3; ++k) {
                auto h = harnessWithTable(factory, sendPositiveSine);
                h.kernel->setParameter(0, 7.0f, true);
                h.kernel->setParameter(1, depth, true);
                outs[k] = h.run(4000, cycles[k], noise);
            }
            for (int k = 1; k < 3; ++k)
                for (std::uint32_t c = 0; c < 2; ++c)
                    EXPECT_EQ(std::memcmp(outs[0][c].data(), outs[k][c].data(), 4000 * sizeof(float)), 0)
                        << (factory == createTremoloDSP ? "tremolo" : "auto-panner") << " at depth " << depth
                        << ", cycles of " << cycles[k] << ", channel " << c;
        }
    }
}

// With no depth the tremolo passes its input on, and positive zeros while its factor 1 - v stays
// positive: either way only the oscillator moves on. The samples must be those of the full
// computation through sound, zeros (a negative one among them) and sound again, then the same
// after a table three times as high, which at a depth of 0.5 takes the factor below zero.
TEST(BRTremoloDSPTest, FramesPassedOnGiveTheFullComputationsSamples) {
    const auto source = [](std::uint32_t c, std::uint64_t n) {
        if (n >= 3000 && n < 9000) return n == 5000 ? -0.0f : 0.0f;
        return static_cast<float>(0.4 * std::sin(0.01 * static_cast<double>(n) * (c + 1)));
    };
    for (float depth : {0.0f, 0.5f, -0.5f, 1.0f}) {
        std::vector<float> runs[2][2];
        for (bool skip : {true, false}) {
            sp_skip_at_rest = skip;
            auto h = harnessWithTable(createTremoloDSP, sendPositiveSine);
            h.kernel->setParameter(0, 3.0f, true);
            h.kernel->setParameter(1, depth, true);
            for (int table = 0; table < 2; ++table) {
                if (table == 1) {
                    h.kernel->setupWaveform(4096);
                    for (std::uint32_t i = 0; i < 4096; ++i)
                        h.kernel->setWaveformValue(i, static_cast<float>(1.5 + 1.5 * std::sin(2 * std::numbers::pi * i / 4096)));
                }
                auto out = h.run(12000, 100, source);
                for (int c = 0; c < 2; ++c) runs[skip][c].insert(runs[skip][c].end(), out[c].begin(), out[c].end());
            }
        }
        sp_skip_at_rest = true;
        for (int c = 0; c < 2; ++c) {
            ASSERT_EQ(runs[0][c].size(), runs[1][c].size());
            EXPECT_EQ(0, std::memcmp(runs[0][c].data(), runs[1][c].data(), runs[0][c].size() * sizeof(float)))
                << "depth " << depth << ", channel " << c;
        }
        if (depth == 0.5f) {
            // The higher table's factor goes below zero, and zeros come out negative there.
            bool negative = false;
            for (std::size_t i = 12000 + 3000; i < 12000 + 9000; ++i) negative |= std::signbit(runs[1][0][i]);
            EXPECT_TRUE(negative);
        }
    }
}

TEST(BRTremoloDSPTest, OutOfRangeWaveformPointsAreIgnored) {
    BRDSPBase* k = createTremoloDSP(2, 44100);
    k->setupWaveform(4);
    k->setWaveformValue(4, 1.0f);
    k->setWaveformValue(100000, 1.0f);
    delete k;
}

TEST(BRTremoloDSPTest, ATableSentWhileRenderingLeavesTheOldOneReadable) {
    // The render thread may still hold the replaced table; AddressSanitizer reports a read of a freed one.
    auto h = harnessWithTable(createTremoloDSP, sendPositiveSine);
    h.kernel->setParameter(0, 2000.0f, true);
    h.fillConstant(0.5f);
    std::atomic<bool> done{false};
    std::thread render([&] {
        while (!done.load()) h.render(64);
    });
    for (int i = 0; i < 300; ++i) {
        h.kernel->setupWaveform(16 + i % 7);
        for (std::uint32_t p = 0; p < 16; ++p) h.kernel->setWaveformValue(p, 1.0f);
    }
    done.store(true);
    render.join();
    for (std::uint32_t i = 0; i < 64; ++i) EXPECT_TRUE(std::isfinite(h.output(0)[i]));
}

TEST(BRAutoPannerDSPTest, DepthZeroHoldsTheCentreAndDepthOneSweepsSides) {
    for (float depth : {0.0f, 1.0f}) {
        SCOPED_TRACE(depth);
        auto h = harnessWithTable(createAutoPannerDSP, sendPositiveSine);
        h.kernel->setParameter(0, 2.0f, true);
        h.kernel->setParameter(1, depth, true);
        const auto out = h.run(44100, 256, [](std::uint32_t, std::uint64_t) { return 0.5f; });
        double maxDiff = 0;
        for (std::size_t i = 0; i < out[0].size(); ++i)
            maxDiff = std::max(maxDiff, std::fabs(static_cast<double>(out[0][i]) - out[1][i]));
        if (depth == 0.0f) {
            EXPECT_LT(maxDiff, 1e-5);
        } else {
            EXPECT_GT(maxDiff, 0.3);
        }
    }
}

// Zeros skip the pan arithmetic: the samples must be those of the full computation through sound,
// zeros (a negative zero among them, which the pan keeps signed) and sound again, the oscillator
// having moved on meanwhile.
TEST(BRAutoPannerDSPTest, SkippedZerosGiveTheFullComputationsSamples) {
    const auto source = [](std::uint32_t c, std::uint64_t n) {
        if (n >= 3000 && n < 9000) return n == 5000 ? -0.0f : 0.0f;
        return static_cast<float>(0.4 * std::sin(0.01 * static_cast<double>(n) * (c + 1)));
    };
    std::vector<float> runs[2][2];
    for (bool skip : {true, false}) {
        sp_skip_at_rest = skip;
        auto h = harnessWithTable(createAutoPannerDSP, sendPositiveSine);
        h.kernel->setParameter(0, 3.0f, true);
        h.kernel->setParameter(1, 0.8f, true);
        auto out = h.run(12000, 100, source);
        runs[skip][0] = std::move(out[0]);
        runs[skip][1] = std::move(out[1]);
    }
    sp_skip_at_rest = true;
    for (int c = 0; c < 2; ++c) {
        ASSERT_EQ(runs[0][c].size(), runs[1][c].size());
        EXPECT_EQ(0, std::memcmp(runs[0][c].data(), runs[1][c].data(), runs[0][c].size() * sizeof(float))) << c;
    }
    // Negative zeros on both sides come out negative at any pan: that frame was not skipped.
    EXPECT_TRUE(std::signbit(runs[1][0][5000]) && std::signbit(runs[1][1][5000]));
}

}  // namespace
