/*
 * Collects blocks from any thread in one work list under a mutex and runs them, with the lock
 * released, on the thread that pumps the loop. Every pass goes through runUntilIdle; the run and
 * runFor variants add what happens between passes. New work, a clock change and a stop each notify
 * the condition variable and then call the waker, so a loop asleep here and one waiting outside
 * both hear of it. Signals do neither, so a waiting loop polls for them.
 */
#include "platform/foundation/RunLoop.hpp"

#include <algorithm>

#include "platform/foundation/RunLoopSignal.hpp"

namespace {
constexpr double kSignalPoll = 0.005;
}

RunLoop& RunLoop::main() {
    // Never destroyed: blocks left queued at exit may hold objects whose statics are already gone.
    static RunLoop* loop = new RunLoop;
    return *loop;
}

RunLoop::RunLoop() : mainThread_(std::this_thread::get_id()) { DispatchClock::addWaiter(this); }

RunLoop::~RunLoop() { DispatchClock::removeWaiter(this); }

void RunLoop::clockChanged() {
    {
        std::lock_guard lock(mutex_);
        cv_.notify_all();
    }
    wake();
}

void RunLoop::wake() {
    // The copy keeps the function alive if setWaker replaces it during the call. It is called
    // unlocked because a waker that used the loop would otherwise lock mutex_ twice.
    std::shared_ptr<const std::function<void()>> waker;
    {
        std::lock_guard lock(mutex_);
        waker = waker_;
    }
    if (waker && *waker) (*waker)();
}

void RunLoop::setWaker(std::function<void()> waker) {
    auto next = waker ? std::make_shared<const std::function<void()>>(std::move(waker)) : nullptr;
    std::lock_guard lock(mutex_);
    waker_ = std::move(next);
}

bool RunLoop::hasReadyWork() const {
    std::lock_guard lock(mutex_);
    return work_.hasReady();
}

std::optional<double> RunLoop::nextDeadline() const {
    std::lock_guard lock(mutex_);
    return work_.nextDeadline();
}

void RunLoop::perform(Block block) {
    {
        std::lock_guard lock(mutex_);
        work_.push(std::move(block));
        cv_.notify_all();
    }
    wake();
}

DispatchWorkToken RunLoop::schedule(double deadline, Block block) {
    DispatchWorkToken token;
    {
        std::lock_guard lock(mutex_);
        token = work_.schedule(deadline, std::move(block));
        cv_.notify_all();
    }
    wake();
    return token;
}

void RunLoop::cancel(const DispatchWorkToken& token) {
    // Locals are destroyed in reverse order, so this has to be declared before the lock.
    Block doomed;  // released outside the lock, in case its captures queue more work
    std::lock_guard lock(mutex_);
    doomed = work_.cancel(token);
}

// Needs mutex_ held. A deadline equal to `now` counts as due, so the loop is not idle then.
bool RunLoop::idleLocked(double now) const {
    if (work_.hasReady()) return false;
    auto next = work_.nextDeadline();
    return !next || *next > now;
}

void RunLoop::addSignal(std::weak_ptr<RunLoopSignal> signal) {
    std::lock_guard lock(mutex_);
    signals_.push_back(std::move(signal));
}

std::size_t RunLoop::drainSignals() {
    // Strong references are taken under the lock and drained after it, so a signal cannot vanish
    // while its handler runs, and a handler may itself queue blocks.
    std::vector<std::shared_ptr<RunLoopSignal>> live;
    {
        std::lock_guard lock(mutex_);
        if (signals_.empty()) return 0;
        std::erase_if(signals_, [](const std::weak_ptr<RunLoopSignal>& s) { return s.expired(); });
        for (const auto& s : signals_)
            if (auto p = s.lock()) live.push_back(std::move(p));
    }
    std::size_t count = 0;
    for (const auto& s : live) count += s->drain();
    return count;
}

std::optional<double> RunLoop::signalDeadlineLocked(double now) const {
    if (signals_.empty()) return std::nullopt;
    return now + kSignalPoll;
}

std::size_t RunLoop::runUntilIdle() {
    // Fixed for the whole pass: a delayed block due later than this waits for the next pass, so
    // timers that keep rescheduling themselves cannot hold the loop here.
    const double limit = DispatchClock::now();
    std::size_t count = drainSignals();
    for (;;) {
        Block block;
        {
            std::lock_guard lock(mutex_);
            // Repeated each round, because the block just run may have scheduled one that is
            // already due.
            work_.promoteDue(limit);
            if (!work_.popReady(block)) break;
        }
        block();
        ++count;
    }
    // Catches signals sent while the blocks ran. Blocks that these handlers queue stay ready for
    // the next pass.
    return count + drainSignals();
}

void RunLoop::runFor(double seconds) {
    const double end = DispatchClock::now() + seconds;
    for (;;) {
        runUntilIdle();
        if (TestClock* clock = DispatchClock::testClock()) {
            std::optional<double> next;
            {
                std::lock_guard lock(mutex_);
                next = work_.nextDeadline();
            }
            // Jumps instead of sleeping: from 10 with a span of 1, deadlines at 10.25 and 10.75
            // stop the clock at each, then at 11. A deadline exactly at `end` is included.
            // clockChanged locks mutex_, so the clock is moved with the lock released.
            if (next && *next <= end) {
                clock->setNow(*next);
                continue;
            }
            clock->setNow(end);
            runUntilIdle();
            return;
        }
        if (DispatchClock::now() >= end) return;
        std::unique_lock lock(mutex_);
        const double now = DispatchClock::now();
        const auto poll = signalDeadlineLocked(now);
        // Idleness is tested again under the lock, so a block queued since the pass ended is not
        // slept through.
        if (idleLocked(now)) work_.wait(lock, cv_, poll ? std::min(*poll, end) : end);
    }
}

void RunLoop::run() {
    mainThread_ = std::this_thread::get_id();
    {
        std::lock_guard lock(mutex_);
        // A stop() made before this point is forgotten; one made by a block in the first pass
        // counts.
        stopRequested_ = false;
    }
    for (;;) {
        runUntilIdle();
        std::unique_lock lock(mutex_);
        if (stopRequested_) break;
        const double now = DispatchClock::now();
        if (idleLocked(now)) work_.wait(lock, cv_, signalDeadlineLocked(now));
        // Woken by stop(): leaves without another pass, so blocks still queued stay for a later
        // run.
        if (stopRequested_) break;
    }
    std::lock_guard lock(mutex_);
    stopRequested_ = false;
}

void RunLoop::run(const std::function<void(double)>& wait) {
    mainThread_ = std::this_thread::get_id();
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = false;
    }
    for (;;) {
        runUntilIdle();
        double timeout;
        {
            std::lock_guard lock(mutex_);
            if (stopRequested_) break;
            if (work_.hasReady()) continue;
            auto next = work_.nextDeadline();
            // An overdue deadline gives 0 and no deadline gives -1. With signals registered, both
            // a deadline 2 s away and none at all become 0.005.
            timeout = next ? std::max(0.0, *next - DispatchClock::now()) : -1.0;
            if (!signals_.empty()) timeout = timeout < 0 ? kSignalPoll : std::min(timeout, kSignalPoll);
        }
        // A block or stop arriving between the unlock and this call is announced through the
        // waker, so the wait must also notice a wake that came just before it.
        wait(timeout);
    }
    std::lock_guard lock(mutex_);
    stopRequested_ = false;
}

void RunLoop::stop() {
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
        cv_.notify_all();
    }
    wake();
}
