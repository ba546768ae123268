#pragma once
// Timers on the main run loop, timed by `DispatchClock`. The loop keeps a valid timer alive, so
// dropping the returned pointer does not stop it; `invalidate()` does. A repeating timer that falls
// behind (the loop was busy or a test clock jumped) fires once and resumes on its schedule,
// skipping the missed fires.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/foundation/DispatchWorkList.hpp"

class NSTimer : public std::enable_shared_from_this<NSTimer> {
public:
    using Block = std::function<void(NSTimer&)>;

    // Intervals below 0.1 ms are raised to it. Schedule from the main thread.
    static std::shared_ptr<NSTimer> scheduledTimer(double interval, bool repeats, Block block);

    void invalidate();
    bool isValid() const { return valid_.load(); }
    // The next fire on the dispatch clock, in seconds.
    double fireDate() const;
    double timeInterval() const { return interval_; }
    bool repeats() const { return repeats_; }

    NSTimer(double interval, bool repeats, Block block);  // use scheduledTimer

private:
    void arm(double fireDate);
    void fire();

    const double interval_;
    const bool repeats_;
    std::atomic<bool> valid_{true};
    mutable std::mutex mutex_;
    std::shared_ptr<Block> block_;  // shared so a block that invalidates its timer survives its own run
    double fireDate_ = 0;
    DispatchWorkToken token_;
};
