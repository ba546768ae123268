/*
 * Runs a block on the main run loop, once or repeatedly. Each arm() schedules a single fire, and a
 * repeating timer arms itself again after its block returns. The scheduled closure owns the timer,
 * which keeps it alive between fires.
 */
#include "platform/foundation/NSTimer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/foundation/DispatchClock.hpp"
#include "platform/foundation/RunLoop.hpp"

namespace {
constexpr double kMinimumInterval = 0.0001;
}

NSTimer::NSTimer(double interval, bool repeats, Block block)
    : interval_(std::max(interval, kMinimumInterval)),
      repeats_(repeats),
      block_(std::make_shared<Block>(std::move(block))) {}

std::shared_ptr<NSTimer> NSTimer::scheduledTimer(double interval, bool repeats, Block block) {
    auto timer = std::make_shared<NSTimer>(interval, repeats, std::move(block));
    // Armed here and not in the constructor, because shared_from_this() needs an owning shared_ptr
    // to exist.
    timer->arm(DispatchClock::now() + timer->interval_);
    return timer;
}

void NSTimer::arm(double fireDate) {
    std::lock_guard lock(mutex_);
    fireDate_ = fireDate;
    token_ = RunLoop::main().schedule(fireDate, [self = shared_from_this()] { self->fire(); });
}

double NSTimer::fireDate() const {
    std::lock_guard lock(mutex_);
    return fireDate_;
}

void NSTimer::invalidate() {
    if (!valid_.exchange(false)) return;
    DispatchWorkToken token;
    // Declared outside the locked scope so that the block's captures are destroyed after the mutex
    // is released.
    std::shared_ptr<Block> block;
    {
        std::lock_guard lock(mutex_);
        token = token_;
        block = std::move(block_);
    }
    RunLoop::main().cancel(token);
}

void NSTimer::fire() {
    if (!isValid()) return;
    std::shared_ptr<Block> block;
    double fired;
    {
        std::lock_guard lock(mutex_);
        block = block_;
        fired = fireDate_;
    }
    if (block && *block) (*block)(*this);
    if (!repeats_) {
        invalidate();
        return;
    }
    // The block may have invalidated the timer, which must then not be armed again.
    if (!isValid()) return;
    double now = DispatchClock::now();
    double missed = std::floor((now - fired) / interval_);
    // With interval 1, a fire due at 10 and now 13.5, three fires were missed and the next is at
    // 14. The max covers a clock that reads earlier than the due time.
    arm(fired + (std::max(missed, 0.0) + 1) * interval_);
}
