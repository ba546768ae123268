#pragma once
// The clock behind delayed dispatch and timers, in seconds. It reads the steady clock unless a test
// installs a `TestClock`, which stands still until the test moves it.
#include <mutex>
#include <vector>

class TestClock;

// Something that waits for a deadline on this clock: told when a test moves or swaps the clock, so
// it re-checks its deadlines instead of sleeping on a stale one.
class DispatchClockWaiter {
public:
    virtual ~DispatchClockWaiter() = default;
    virtual void clockChanged() = 0;
};

class DispatchClock {
public:
    DispatchClock() = delete;

    static double now();
    // The installed test clock, or null while the steady clock runs.
    static TestClock* testClock();

    static void addWaiter(DispatchClockWaiter* waiter);
    static void removeWaiter(DispatchClockWaiter* waiter);

private:
    friend class TestClock;
    static void install(TestClock* clock);
    static void notifyWaiters();
};

// Installs itself for its lifetime (the previous clock comes back when it goes). Due blocks and
// timers run when their queue next looks: at once on a worker queue, when pumped on the main loop.
class TestClock {
public:
    explicit TestClock(double start = 0.0);
    ~TestClock();
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    double now() const;
    void advance(double seconds);
    // Time never runs backwards: an earlier value is ignored.
    void setNow(double seconds);

private:
    mutable std::mutex mutex_;
    double now_;
    TestClock* previous_;
};
