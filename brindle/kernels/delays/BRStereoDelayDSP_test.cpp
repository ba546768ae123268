/*
 * Tests the stereo delay, chorus and flanger kernels through their factories and numbered
 * parameters. A harness holds a kernel and renders test signals through it, often an impulse whose
 * echo can be located with peak, and the checks look at the time, level and channel of what comes
 * out. Tolerances leave room for rounding and fractional delays. Each test builds its own kernels,
 * so no state passes from one test to another.
 */
#include "brindle/kernels/delays/BRStereoDelayDSP.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "brindle/kernels/delays/BRModulatedDelayDSP.hpp"
#include "brindle/kernels/testing/BRKernelHarness.hpp"

namespace {

// Frames of the output's largest magnitude on a channel, and that magnitude.
std::pair<std::size_t, float> peak(const std::vector<float>& x, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    // A silent range gives its own start and a level of 0, and of equal peaks the first wins. NaN
    // samples are passed over, since a comparison with NaN is false.
    std::pair<std::size_t, float> best{from, 0.0f};
    for (std::size_t i = from; i < std::min(to, x.size()); ++i)
        if (std::fabs(x[i]) > best.second) best = {i, std::fabs(x[i])};
    return best;
}

auto impulseOn(std::uint32_t channel) {
    return [channel](std::uint32_t c, std::uint64_t n) { return (c == channel && n == 0) ? 1.0f : 0.0f; };
}

TEST(BRStereoDelayDSPTest, EchoesArriveAfterTheSetTime) {
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        for (float seconds : {0.01f, 0.25f, 1.0f, 2.0f}) {
            SCOPED_TRACE(std::to_string(seconds) + " s at " + std::to_string(rate));
            BRKernelHarness h(createStereoDelayDSP(2, rate), 2, 4096, 0, rate);
            h.kernel->setParameter(0, seconds, true);
            h.kernel->setParameter(2, 0.0f, true);  // echo only
            // The conversion truncates: 0.01f is slightly below 0.01, so at 44100 Hz the product
            // is just under 441 and becomes 440. The tolerance of one frame takes this up.
            const auto expected = static_cast<std::size_t>(seconds * rate);
            const auto out = h.run(static_cast<std::uint32_t>(expected + 2000), 256, impulseOn(0));
            const auto [at, level] = peak(out[0]);
            EXPECT_NEAR(static_cast<double>(at), static_cast<double>(expected), 1.0);
            EXPECT_NEAR(level, 1.0f, 1e-3);
            EXPECT_LT(peak(out[1]).second, 1e-6f) << "normal mode keeps channels apart";
        }
    }
}

// The highest feedback still lets the echoes die away, in either mode: each pass through the loop
// takes at most 0.95 of the level, so a second half-second holds far less than the first.
TEST(BRStereoDelayDSPTest, EchoesDieAwayAtTheHighestFeedback) {
    for (const float pingPong : {0.0f, 1.0f}) {
        SCOPED_TRACE(pingPong);
        BRKernelHarness h(createStereoDelayDSP(2, 44100));
        h.kernel->setParameter(0, 0.01f, true);
        h.kernel->setParameter(1, 1.0f, true);
        h.kernel->setParameter(2, 0.0f, true);
        h.kernel->setParameter(3, pingPong, true);
        const auto out = h.run(44100, 256, impulseOn(0));
        // At 10 ms a half-second holds about 50 passes, and 0.95 to the 50th power is about 0.08,
        // so in normal mode the later half falls far under the limit of half the first.
        const float first = std::max(peak(out[0], 0, 22050).second, peak(out[1], 0, 22050).second);
        const float second = std::max(peak(out[0], 22050).second, peak(out[1], 22050).second);
        EXPECT_GT(first, 0.4f);  // ping-pong feeds the mono sum / 2
        EXPECT_LT(second, 0.5f * first);
    }
}

TEST(BRStereoDelayDSPTest, PingPongAlternatesTheEchoesBetweenChannels) {
    BRKernelHarness h(createStereoDelayDSP(2, 44100));
    h.kernel->setParameter(0, 0.1f, true);
    h.kernel->setParameter(1, 0.5f, true);
    h.kernel->setParameter(2, 0.0f, true);
    h.kernel->setParameter(3, 0.7f, true);
    EXPECT_EQ(h.kernel->getParameter(3), 1.0f);
    const std::size_t T = 4410;
    const auto out = h.run(static_cast<std::uint32_t>(5 * T + 100), 256, impulseOn(0));
    // Starts above any expected echo, so the first comparison passes and the later ones require
    // levels that do not rise.
    float previous = 2.0f;
    for (std::size_t k = 1; k <= 4; ++k) {
        // The impulse enters on the left and the first echo is expected there too, so odd echoes
        // belong to channel 0 and even ones to channel 1.
        const std::uint32_t loud = (k % 2 == 1) ? 0 : 1;
        const auto [at, level] = peak(out[loud], k * T - 50, k * T + 50);
        SCOPED_TRACE(k);
        EXPECT_NEAR(static_cast<double>(at), static_cast<double>(k * T), 2.0);
        EXPECT_GT(level, 0.05f);
        EXPECT_LE(level, previous + 1e-6f);
        EXPECT_LT(peak(out[1 - loud], k * T - 50, k * T + 50).second, 1e-6f) << "the other side is silent";
        previous = level;
    }
    h.kernel->setParameter(3, 0.5f, true);
    EXPECT_EQ(h.kernel->getParameter(3), 0.0f);
}

TEST(BRStereoDelayDSPTest, FullDryPassesAndClearEmptiesTheLines) {
    BRKernelHarness h(createStereoDelayDSP(2, 44100));
    h.kernel->setParameter(2, 1.0f, true);
    h.fillSines();
    h.render(512);
    for (std::uint32_t i = 0; i < 512; ++i) EXPECT_FLOAT_EQ(h.output(1)[i], h.input(1)[i]);

    // 1 ms is about 44 frames, so anything left in the lines after clear would come out within the
    // 256 frames rendered from silence.
    h.kernel->setParameter(0, 0.001f, true);
    h.kernel->setParameter(2, 0.0f, true);
    h.render(512);
    h.kernel->clear();
    h.fillConstant(0.0f);
    h.render(256);
    for (std::uint32_t i = 0; i < 256; ++i) ASSERT_EQ(h.output(0)[i], 0.0f);
}

TEST(BRModulatedDelayDSPTest, AtDepthZeroTheDelayStaysAtItsRest) {
    struct Case {
        const char* name;
        BRDSPBase* (*factory)(int, double);
        double restMs;
    };
    // The chorus rests at the middle of its range, (3.518 + 24) / 2 ms, and the flanger at its
    // minimum. Depth is never set here and keeps its default of 0.
    for (const Case& c : {Case{"chorus", createChorusDSP, 13.759}, Case{"flanger", createFlangerDSP, 0.01}}) {
        SCOPED_TRACE(c.name);
        BRKernelHarness h(c.factory(2, 44100));
        h.kernel->setParameter(3, 1.0f, true);  // delayed signal only
        const auto out = h.run(4096, 256, impulseOn(1));
        // The fractional delay spreads the impulse over two frames: its centre is the delay.
        double sum = 0, weighted = 0;
        for (std::size_t i = 0; i < out[1].size(); ++i) {
            sum += out[1][i];
            weighted += out[1][i] * static_cast<double>(i);
        }
        EXPECT_NEAR(sum, 1.0, 1e-3);
        // For the chorus 13.759 × 44.1 is about 606.8 frames, which a single peak could not show;
        // the weighted mean of the frame numbers does.
        EXPECT_NEAR(weighted / sum, c.restMs * 44.1, 0.05);
        EXPECT_LT(peak(out[0]).second, 1e-6f);
    }
}

// Feedback past its range, and then back in it, never builds up without end: the loop gain is
// held below one, so a setting of 1.2 stays finite and bounded and later settings recover.
TEST(BRModulatedDelayDSPTest, FeedbackPastItsRangeStaysBounded) {
    for (auto* factory : {createChorusDSP, createFlangerDSP}) {
        for (const float feedback : {1.0f, 1.2f, -3.0f, 1e30f, NAN}) {
            SCOPED_TRACE(feedback);
            BRKernelHarness h(factory(2, 48000));
            h.kernel->setParameter(1, 1.0f, true);
            h.kernel->setParameter(2, feedback, true);
            h.kernel->setParameter(3, 1.0f, true);
            const auto noise = [](std::uint32_t c, std::uint64_t n) {
                return static_cast<float>(std::sin(0.37 * static_cast<double>(n) + c) * 0.5);
            };
            const auto loud = h.run(48000, 256, noise);
            h.kernel->setParameter(2, 0.5f, true);
            const auto calm = h.run(24000, 256, noise);
            // Finiteness needs its own check, because peak skips NaN samples and would report a
            // level without them.
            for (const auto* out : {&loud, &calm})
                for (const auto& channel : *out)
                    for (const float v : channel) ASSERT_TRUE(std::isfinite(v));
            // At most the resonance of the largest loop gain, 1 / (1 - 0.95), on a half-scale input.
            EXPECT_LT(peak(loud[0]).second, 10.5f);
            // Skipping 12000 frames lets the louder echoes of the earlier setting die out. The
            // wobble takes a feedback of 0.5 to at most 0.525, so the level is then bounded by 0.5
            // / (1 - 0.525), about 1.05.
            EXPECT_LT(peak(calm[0], 12000).second, 1.5f);
        }
    }
}

TEST(BRModulatedDelayDSPTest, TheFactoriesLeaveTheEngineToTheUnitsInit) {
    std::unique_ptr<BRDSPBase> k(createChorusDSP(2, 44100));
    EXPECT_EQ(k->channelCount, 0);
    EXPECT_FLOAT_EQ(k->getParameter(3), 0.25f);
    k->setParameter(5, 2.7f, true);
    EXPECT_EQ(k->getParameter(5), 2.0f);
    std::unique_ptr<BRDSPBase> f(createFlangerDSP(2, 44100));
    EXPECT_FLOAT_EQ(f->getParameter(3), 0.5f);
}

TEST(BRModulatedDelayDSPTest, DepthSweepsTheDelay) {
    BRKernelHarness h(createChorusDSP(2, 44100));
    // At full depth the delay moves over 20.482 ms, about 903 frames or seven periods of the
    // input, so the two halves pass through both reinforcement and cancellation.
    h.kernel->setParameter(0, 2.0f, true);
    h.kernel->setParameter(1, 1.0f, true);
    h.kernel->setParameter(3, 0.5f, true);
    const auto still = [](std::uint32_t, std::uint64_t n) { return static_cast<float>(std::sin(0.05 * n)); };
    const auto out = h.run(44100, 256, still);
    // A swept delay shifts the phase of the wet half against the dry one: the output's level moves.
    double lo = 1e9, hi = 0;
    // The first 4410 frames are left out because the delay, up to 24 ms or about 1058 frames, must
    // first fill with signal. A window of 441 frames spans about 3.5 input periods, enough for a
    // steady level.
    for (std::size_t from = 4410; from + 441 <= out[0].size(); from += 441) {
        const double r = BRRms(out[0], from, from + 441);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    EXPECT_GT(hi - lo, 0.05);
}

}  // namespace
