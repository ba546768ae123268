/*
 * Keeps one process-wide record of the installed test clock and of the waiters, behind two
 * separate mutexes. Readings come from the test clock if there is one, else from the steady clock.
 * Installing, advancing or setting a test clock first changes the time, then calls the waiters
 * with the clock's own locks released. `removeWaiter` shares a mutex with the notifying loop, so
 * once it returns no callback to that waiter is still running.
 */
#include "platform/foundation/DispatchClock.hpp"

#include <algorithm>
#include <chrono>

namespace {
struct ClockState {
    std::mutex mutex;
    TestClock* test = nullptr;
    std::mutex waitersMutex;
    std::vector<DispatchClockWaiter*> waiters;
};

// Never destroyed: queues and the main loop unregister during static destruction.
ClockState& state() {
    static ClockState* s = new ClockState;
    return *s;
}

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

double DispatchClock::now() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // The test clock is read with the lock held, so its destructor, which has to pass through
    // `install`, cannot finish during the reading.
    return s.test ? s.test->now() : steadySeconds();
}

TestClock* DispatchClock::testClock() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.test;
}

void DispatchClock::addWaiter(DispatchClockWaiter* waiter) {
    auto& s = state();
    std::lock_guard lock(s.waitersMutex);
    s.waiters.push_back(waiter);
}

void DispatchClock::removeWaiter(DispatchClockWaiter* waiter) {
    auto& s = state();
    std::lock_guard lock(s.waitersMutex);
    std::erase(s.waiters, waiter);
}

void DispatchClock::install(TestClock* clock) {
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        s.test = clock;
    }
    notifyWaiters();
}

// Called without the clock lock held: waiters read the clock under their own locks.
void DispatchClock::notifyWaiters() {
    auto& s = state();
    std::lock_guard lock(s.waitersMutex);
    for (auto* waiter : s.waiters) waiter->clockChanged();
}

TestClock::TestClock(double start) : now_(start) {
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        previous_ = s.test;
    }
    DispatchClock::install(this);
}

// Nested test clocks have to end in reverse order of creation, since each puts back the one it
// found.
TestClock::~TestClock() { DispatchClock::install(previous_); }

double TestClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void TestClock::advance(double seconds) {
    {
        std::lock_guard lock(mutex_);
        // A zero or negative step leaves the time alone, but the waiters are still woken.
        if (seconds > 0) now_ += seconds;
    }
    DispatchClock::notifyWaiters();
}

void TestClock::setNow(double seconds) {
    {
        std::lock_guard lock(mutex_);
        now_ = std::max(now_, seconds);
    }
    DispatchClock::notifyWaiters();
}
