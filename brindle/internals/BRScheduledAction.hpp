#pragma once
// Runs a block once, `interval` seconds after construction, on the main run loop. Releasing the
// action first cancels it.
#include <functional>
#include <memory>

#include "platform/foundation/NSTimer.hpp"

class BRScheduledAction {
public:
    BRScheduledAction(double interval, std::function<void()> block);
    ~BRScheduledAction();
    BRScheduledAction(const BRScheduledAction&) = delete;
    BRScheduledAction& operator=(const BRScheduledAction&) = delete;

    double interval() const { return interval_; }
    // The timer's action: runs the block while the timer is valid.
    void fire(NSTimer& timer);

private:
    void start();
    double interval_;
    std::function<void()> block_;
    std::shared_ptr<NSTimer> timer_;
};
