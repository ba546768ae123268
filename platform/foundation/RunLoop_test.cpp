/*
 * Drives the process-wide main loop both directly and through dispatch queues, under a test clock
 * where exact times matter and under the real one where the waiting itself is tested. The loop
 * outlives each test, so some tests first pump it empty, and locals captured by reference must
 * live until their blocks have run or been cancelled.
 */
#include "platform/foundation/RunLoop.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/foundation/DispatchQueue.hpp"

TEST(RunLoop, MainQueueRunsInOrderOnlyWhenPumped) {
    // Clears what earlier tests may have left, so that the count of 3 below is exact.
    RunLoop::main().runUntilIdle();
    std::vector<std::string> ran;
    DispatchQueue::main().async([&] {
        ran.push_back("a");
        // Queued while "a" runs, so it lands behind "b" but still runs in the same pass.
        DispatchQueue::main().async([&] { ran.push_back("c"); });
    });
    DispatchQueue::main().async([&] { ran.push_back("b"); });
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(RunLoop::main().runUntilIdle(), 3u);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));

    EXPECT_TRUE(DispatchQueue::isMainThread());
    bool workerIsMain = true;
    std::thread([&] { workerIsMain = DispatchQueue::isMainThread(); }).join();
    EXPECT_FALSE(workerIsMain);
}

TEST(RunLoop, DelayedBlocksWaitForTheTestClock) {
    TestClock clock(100);
    std::vector<std::string> ran;
    DispatchQueue::main().asyncAfter(0.5, [&] { ran.push_back("late"); });
    DispatchQueue::main().asyncAfter(0.2, [&] { ran.push_back("early"); });
    DispatchQueue::main().asyncAfter(0.2, [&] { ran.push_back("early2"); });
    // A negative delay is already due, so the first pass runs it without the clock moving.
    DispatchQueue::main().asyncAfter(-1, [&] { ran.push_back("now"); });
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(ran, (std::vector<std::string>{"now"}));
    clock.advance(0.3);
    RunLoop::main().runUntilIdle();
    // Both early blocks fall due at 100.2; equal deadlines run in the order they were scheduled.
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "early", "early2"}));
    clock.advance(0.2);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(ran.back(), "late");
}

TEST(RunLoop, RunForStepsTheTestClockThroughEachDeadline) {
    TestClock clock(10);
    std::vector<double> at;
    auto note = [&] { at.push_back(DispatchClock::now()); };
    DispatchQueue::main().asyncAfter(0.75, note);
    DispatchQueue::main().asyncAfter(0.25, [&] {
        note();
        // Scheduled when the clock stands at 10.25, so it is due at 10.5, ahead of the block set
        // earlier for 10.75.
        DispatchQueue::main().asyncAfter(0.25, note);
    });
    DispatchQueue::main().asyncAfter(2.0, note);  // beyond the span
    RunLoop::main().runFor(1.0);
    // Quarters are exact in binary, so these doubles can be compared without a tolerance.
    EXPECT_EQ(at, (std::vector<double>{10.25, 10.5, 10.75}));
    EXPECT_DOUBLE_EQ(clock.now(), 11.0);
    // This span ends at 12, exactly when the last block is due (10 + 2), and a deadline on the end
    // still runs.
    RunLoop::main().runFor(1.0);
    EXPECT_EQ(at.size(), 4u);
}

TEST(RunLoop, RunEndsOnStopFromAnotherThreadAndRealDelaysElapse) {
    DispatchQueue worker("stopper");
    bool delayed = false;
    DispatchQueue::main().asyncAfter(0.01, [&] {
        delayed = true;
        // Goes through the worker and back, so the loop has to take up a block queued by another
        // thread before it can stop.
        worker.async([] { DispatchQueue::main().async([] { RunLoop::main().stop(); }); });
    });
    RunLoop::main().run();
    EXPECT_TRUE(delayed);
    EXPECT_TRUE(DispatchQueue::isMainThread());

    bool ran = false;
    DispatchQueue::main().asyncAfter(0.01, [&] { ran = true; });
    RunLoop::main().runFor(0.2);
    EXPECT_TRUE(ran);
}

TEST(RunLoop, WakerHearsWorkFromOtherThreadsAndDeadlinesAreVisible) {
    TestClock clock(10);
    RunLoop::main().runUntilIdle();
    // Atomic because the waker runs on whichever thread queues the work, here also the one started
    // below.
    std::atomic<int> wakes{0};
    RunLoop::main().setWaker([&] { ++wakes; });
    EXPECT_FALSE(RunLoop::main().hasReadyWork());
    auto token = RunLoop::main().schedule(12.5, [] {});
    EXPECT_EQ(RunLoop::main().nextDeadline(), 12.5);
    std::thread([] { DispatchQueue::main().async([] {}); }).join();
    EXPECT_TRUE(RunLoop::main().hasReadyWork());
    // One wake for the schedule and one for the block from the other thread.
    EXPECT_GE(wakes.load(), 2);
    // The waker holds `wakes` by reference, so it must be removed before this test returns.
    RunLoop::main().setWaker({});
    int before = wakes.load();
    RunLoop::main().perform([] {});
    EXPECT_EQ(wakes.load(), before);
    RunLoop::main().cancel(token);
    RunLoop::main().runUntilIdle();
    EXPECT_FALSE(RunLoop::main().nextDeadline().has_value());
}

TEST(RunLoop, RunThroughAnOuterWaitSleepsUntilTheNextDeadlineAndStops) {
    RunLoop::main().runUntilIdle();
    std::vector<double> timeouts;
    bool ran = false;
    RunLoop::main().schedule(DispatchClock::now() + 0.05, [&] {
        ran = true;
        RunLoop::main().stop();
    });
    // This wait just sleeps and sets no waker. That is enough here, as the block is already
    // scheduled and calls stop() on this same thread.
    RunLoop::main().run([&](double timeout) {
        timeouts.push_back(timeout);
        std::this_thread::sleep_for(std::chrono::duration<double>(std::max(timeout, 0.0)));
    });
    EXPECT_TRUE(ran);
    ASSERT_FALSE(timeouts.empty());
    // Part of the 0.05 s has passed by the first wait, so what is left lies above 0 and at most at
    // 0.05.
    EXPECT_GT(timeouts.front(), 0.0);
    EXPECT_LE(timeouts.front(), 0.05);
}
