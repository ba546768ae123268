/*
 * Checks the three measuring modes, the threshold comparator and the one-channel case. The first
 * two tests play a sine source through a tracker node in the graph and read the node after
 * rendering, while the last drives the kernel directly with its own buffers and then checks the
 * log line written on release. The sine runs at a quarter of the sample rate, so exact crest
 * values can be expected.
 */
#include "brindle/tables/trackers/BRAmplitudeTracker.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "brindle/tables/testing/BRTapTesting.hpp"
#include "platform/foundation/OSLog.hpp"

namespace {

class BRAmplitudeTrackerTest : public BRTapTest {};

TEST_F(BRAmplitudeTrackerTest, MeasuresEachModeAndFollowsTheLevel) {
    // 11025 Hz: every fourth sample is a crest, so the peak is exactly the amplitude.
    struct Case {
        AmplitudeTrackingMode mode;
        float level;
        double left, tolerance;
    };
    // The RMS of a sine is its crest divided by the square root of 2, so 0.4 reads about 0.283 and
    // 0.8 about 0.566. The tolerance is 1 percent of the level for the RMS modes and nearly
    // nothing for the peak.
    const Case cases[] = {
        {AmplitudeTrackingMode::rms, 0.4f, 0.4 / std::sqrt(2.0), 0.004},
        {AmplitudeTrackingMode::rms, 0.8f, 0.8 / std::sqrt(2.0), 0.008},  // 6 dB more reads 6 dB more
        {AmplitudeTrackingMode::maxRMS, 0.8f, 0.8 / std::sqrt(2.0), 0.008},
        {AmplitudeTrackingMode::peak, 0.8f, 0.8, 1e-6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        resetAll();
        auto tracker = BRAmplitudeTracker::create(sine(11025, {c.level, 0.0f}), 10, 1);
        tracker->setMode(c.mode);
        EXPECT_EQ(tracker->mode(), c.mode);
        EXPECT_EQ(tracker->internalAU()->mode(), static_cast<std::int32_t>(c.mode));
        play(tracker);
        render(44544);  // a second: the followers have settled
        EXPECT_NEAR(tracker->leftAmplitude(), c.left, c.tolerance);
        EXPECT_EQ(tracker->rightAmplitude(), 0.0);
        EXPECT_NEAR(tracker->amplitude(), c.left / 2, c.tolerance);  // the silent right halves it
    }
    EXPECT_FALSE(AmplitudeTrackingModeFromRaw(3));
    EXPECT_EQ(AmplitudeTrackingModeFromRaw(1), AmplitudeTrackingMode::maxRMS);
}

TEST_F(BRAmplitudeTrackerTest, ComparatorFiresOnceAboveFivePercentOverAndOnceBelowFivePercentUnder) {
    auto events = std::make_shared<std::vector<bool>>();
    // Keeps a handle on the source so that the steps can change its level while the graph is
    // running.
    std::shared_ptr<BRTapSineSource> source;
    auto input = sine(11025, {0.0f, 0.0f}, 1, &source);
    auto tracker = BRAmplitudeTracker::create(input, 10, 0.5, [events](bool above) { events->push_back(above); });
    EXPECT_EQ(tracker->threshold(), 0.5);
    EXPECT_EQ(tracker->internalAU()->threshold(), 0.5f);
    // Replaces the 0.5 given at creation before anything plays, so the steps below are judged
    // against 1.0.
    tracker->setThreshold(1.0);
    EXPECT_EQ(tracker->internalAU()->threshold(), 1.0f);
    tracker->setMode(AmplitudeTrackingMode::peak);  // the level is the crest itself
    play(tracker);
    // The mean of the two equal channels is the crest; the comparator looks once per render.
    struct Step {
        float level;
        std::vector<bool> after;
    };
    // With the threshold at 1.0 the comparator rises above 1.05 and falls below 0.95. Hence 1.04
    // adds nothing on the way up, 1.0501 adds true, 0.96 stays inside the band and 0.9499 adds
    // false. The vectors hold the whole history so far, so a repeated event would fail too.
    const Step steps[] = {
        {0.5f, {}},          {1.04f, {}},          {1.0501f, {true}}, {1.04f, {true}},
        {0.96f, {true}},     {1.3f, {true}},       {0.9499f, {true, false}}, {0.96f, {true, false}},
        {1.04f, {true, false}}, {1.06f, {true, false, true}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.level);
        source->setAmplitudes({s.level, s.level});
        render(512);
        EXPECT_EQ(*events, s.after);
    }
    // Stopped: zeros from the next render, and the comparator falls.
    tracker->stop();
    render(512);
    EXPECT_EQ(tracker->leftAmplitude(), 0.0);
    EXPECT_EQ(tracker->rightAmplitude(), 0.0);
    EXPECT_EQ(events->back(), false);
    // Frame 1 is a quarter of a cycle, the crest. Each 512-frame render holds 128 whole cycles, so
    // every buffer starts at the same phase.
    EXPECT_NEAR(out(0, 1), 1.06f, 1e-6);  // the signal still passes
}

TEST_F(BRAmplitudeTrackerTest, MonoLeavesTheRightLevelAtZeroAndReleaseIsLogged) {
    BRAmplitudeTrackerDSPKernel kernel;
    kernel.init(1, 44100);
    kernel.mode.store(2);
    kernel.threshold.store(0.6f);
    bool fired = false;
    kernel.thresholdCallback = [&](bool above) { fired = above; };
    auto in = AudioBufferListCreate(1, 64 * 4), out = AudioBufferListCreate(1, 64 * 4);
    std::fill_n(AudioBufferListChannel(in.get(), 0), 64, 1.0f);
    kernel.inBufferListPtr = in.get();
    kernel.outBufferListPtr = out.get();
    kernel.process(64, 0);
    EXPECT_EQ(kernel.leftAmplitude.load(), 1.0f);
    EXPECT_EQ(kernel.rightAmplitude.load(), 0.0f);
    EXPECT_FALSE(fired);  // the comparator sees 0.5, below 1.05 × 0.6
    EXPECT_EQ(AudioBufferListChannel(out.get(), 0)[63], 1.0f);

    OSLogCapture log;
    // The returned pointer is the only owner here, so reset destroys the tracker and its
    // destructor logs while the capture is alive.
    BRAmplitudeTracker::create(nullptr).reset();
    const auto m = log.messages();
    EXPECT_TRUE(std::any_of(m.begin(), m.end(), [](const std::string& s) { return s.find("* BRAmplitudeTracker") != std::string::npos; }));
}

}  // namespace
