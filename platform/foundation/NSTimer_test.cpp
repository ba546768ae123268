/*
 * Moves a TestClock by hand, lets the main run loop deliver what is due, then checks fire counts,
 * fire dates and validity. The clock is set up before a timer is scheduled, because the expected
 * dates count from its time.
 */
#include "platform/foundation/NSTimer.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/foundation/DispatchClock.hpp"
#include "platform/foundation/RunLoop.hpp"

TEST(NSTimer, OneShotFiresOnceAtItsDate) {
    TestClock clock(50);
    int fires = 0;
    bool validInside = false;
    // the run loop keeps the timer alive without the caller holding it
    double date = NSTimer::scheduledTimer(0.5, false, [&](NSTimer& t) {
                      ++fires;
                      validInside = t.isValid();
                  })->fireDate();
    EXPECT_DOUBLE_EQ(date, 50.5);
    // 50.4 is still short of 50.5, so this idle run must deliver nothing.
    clock.advance(0.4);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(fires, 0);
    RunLoop::main().runFor(10);
    EXPECT_EQ(fires, 1);
    EXPECT_TRUE(validInside);

    // Adding 100 makes a stray fire of this timer stand out from a second fire of the first.
    auto cancelled = NSTimer::scheduledTimer(0.1, false, [&](NSTimer&) { fires += 100; });
    cancelled->invalidate();
    EXPECT_FALSE(cancelled->isValid());
    RunLoop::main().runFor(1);
    EXPECT_EQ(fires, 1);
}

TEST(NSTimer, RepeatingFiresEachIntervalUntilInvalidated) {
    TestClock clock;
    std::vector<double> at;
    auto timer = NSTimer::scheduledTimer(0.25, true, [&](NSTimer& t) {
        at.push_back(DispatchClock::now());
        if (at.size() == 3) t.invalidate();
    });
    RunLoop::main().runFor(2);
    EXPECT_EQ(at, (std::vector<double>{0.25, 0.5, 0.75}));
    EXPECT_FALSE(timer->isValid());
}

TEST(NSTimer, RepeatingTimerThatFellBehindFiresOnceAndKeepsItsSchedule) {
    TestClock clock;
    int fires = 0;
    auto timer = NSTimer::scheduledTimer(0.25, true, [&](NSTimer&) { ++fires; });
    // 1.1 passes four dates, 0.25 to 1.0. They merge into one fire, and the next date is 1.25 on
    // the old grid, not 1.1 + 0.25 = 1.35.
    clock.advance(1.1);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(fires, 1);
    EXPECT_DOUBLE_EQ(timer->fireDate(), 1.25);
    timer->invalidate();
    RunLoop::main().runFor(1);
    EXPECT_EQ(fires, 1);
}
