/*
 * Checks node timings against a host clock that is set by hand, so expected positions are plain
 * sums of seconds after kStart. Timings refuse to start until the output has a last render time,
 * so tests that need a running timing call renderOnce() first, and the first test leaves it out to
 * see the refusal. hostAt() turns seconds into the audio times passed to the timings. The last
 * test stands apart: it moves its own clock and drains the main run loop to see when a scheduled
 * action runs.
 */
#include "brindle/internals/BRNodeTiming.hpp"

#include <gtest/gtest.h>

#include "brindle/internals/BRScheduledAction.hpp"
#include "brindle/internals/BRTimeHelpers.hpp"
#include "brindle/testing/BRGraphTesting.hpp"
#include "platform/audiotoolbox/HostTime.hpp"
#include "platform/foundation/DispatchClock.hpp"

namespace {

constexpr std::uint64_t kStart = 100'000'000'000;  // host ticks (ns) at the one render

class BRNodeTimingTest : public BRGraphTest {
protected:
    void SetUp() override {
        BRGraphTest::SetUp();
        HostClock::useManualClock(kStart);
        node = source();
    }
    void TearDown() override {
        BRGraphTest::TearDown();
        HostClock::restore();
    }
    // One offline render gives the node and the output node their last render time.
    void renderOnce() {
        BRManager::setOutput(node);
        auto engine = BRManager::engine();
        // AVAudioEngine takes a manual rendering mode only while stopped, so this precedes
        // start().
        engine->enableManualRenderingMode(AVAudioEngineManualRenderingMode::offline, BRSettings::audioFormat(), 512);
        engine->start();
        auto buffer = AVAudioPCMBuffer::create(engine->manualRenderingFormat(), 512);
        engine->renderOffline(512, *buffer);
    }
    static std::shared_ptr<AVAudioTime> hostAt(double seconds) {
        return AVAudioTime::withHostTime(kStart + static_cast<std::uint64_t>(seconds * 1e9));
    }
    static double ioBuffer() { return AVAudioSession::sharedInstance()->ioBufferDuration(); }

    std::shared_ptr<BRNode> node;
};

TEST_F(BRNodeTimingTest, StoppedTimingsReportTheirIdlePosition) {
    BRNodeTiming timing(node);
    timing.setPosition(4);
    timing.start(hostAt(1));  // no render yet: nothing happens
    EXPECT_FALSE(timing.isStarted());
    // A stopped timing ignores the time it is given, so 100 s still reads 4.
    EXPECT_EQ(timing.position(hostAt(100)), 4);
    EXPECT_EQ(timing.position(nullptr), 4);
    EXPECT_FALSE(timing.audioTime(1));
}

TEST_F(BRNodeTimingTest, TimedAndUntimedStartsResumeFromTheIdlePosition) {
    renderOnce();
    BRNodeTiming timing(node);
    timing.setPosition(2);
    timing.start(hostAt(5));
    ASSERT_TRUE(timing.isStarted());
    EXPECT_NEAR(timing.position(hostAt(5)), 2, 1e-9);
    EXPECT_NEAR(timing.position(hostAt(6)), 3, 1e-9);
    // Position 0 lies at the base: the start at 5 s less the idle 2 s gives 3 s.
    EXPECT_NEAR(BRTimeHelpers::toSeconds(*timing.audioTime(0), kStart), 3, 1e-9);

    HostClock::setTicks(kStart + 6'500'000'000ull);
    // stop() reads the clock itself: 6.5 s less the base at 3 s leaves 3.5.
    timing.stop();
    EXPECT_NEAR(timing.idleTime(), 3.5, 1e-9);

    timing.setPosition(2);
    timing.start();  // one IO buffer after the last render, at the idle position
    EXPECT_NEAR(timing.position(hostAt(ioBuffer())), 2, 1e-6);

    timing.setPosition(5);  // moving a running timing stops it
    EXPECT_FALSE(timing.isStarted());
    EXPECT_EQ(timing.position(hostAt(50)), 5);
}

TEST_F(BRNodeTimingTest, SyncStartAndSynchronizeLineTimingsUp) {
    renderOnce();
    auto a = std::make_shared<BRNodeTiming>(node);
    auto b = std::make_shared<BRNodeTiming>(node);
    a->setPosition(7);
    // Both are started at position 0, so the 7 set on `a` is replaced.
    auto at = BRTiming::syncStart({a, b}, 0);
    EXPECT_NEAR(BRTimeHelpers::toSeconds(*at, kStart), ioBuffer(), 1e-6);
    EXPECT_TRUE(a->isStarted() && b->isStarted());
    EXPECT_NEAR(a->position(at), 0, 1e-9);
    EXPECT_NEAR(b->position(at), 0, 1e-9);

    BRNodeTiming follower(node);
    // Aligned at 2 s, the two must still agree a second later.
    follower.synchronizeWith(*a, hostAt(2));
    EXPECT_TRUE(follower.isStarted());
    EXPECT_NEAR(follower.position(hostAt(3)), a->position(hostAt(3)), 1e-6);

    a->stop();
    // Following a stopped timing stops the follower too.
    follower.synchronizeWith(*a, nullptr);
    EXPECT_FALSE(follower.isStarted());
}

TEST(BRScheduledActionTest, RunsOnceAfterItsIntervalUnlessReleasedFirst) {
    RunLoop::main();
    TestClock clock(10);
    int ran = 0, cancelled = 0;
    BRScheduledAction action(0.5, [&] { ++ran; });
    {
        // Destroyed at the end of this block, before its 0.5 s are over, so it must not run later.
        BRScheduledAction released(0.5, [&] { ++cancelled; });
    }
    clock.advance(0.4);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(ran, 0);
    clock.advance(0.2);
    RunLoop::main().runUntilIdle();
    // The action ran at 0.6 s; a further 5 s show that it does not repeat.
    clock.advance(5);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(cancelled, 0);
}

}  // namespace
