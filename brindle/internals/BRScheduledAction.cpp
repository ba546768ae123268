/*
 * Arms a one-shot timer at construction and disarms it at destruction.
 */
#include "brindle/internals/BRScheduledAction.hpp"

BRScheduledAction::BRScheduledAction(double interval, std::function<void()> block)
    : interval_(interval), block_(std::move(block)) {
    start();
}

BRScheduledAction::~BRScheduledAction() {
    // The timer's callback holds a bare this, so it must not outlive the object.
    if (timer_) timer_->invalidate();
}

void BRScheduledAction::start() {
    if (timer_) timer_->invalidate();
    timer_ = NSTimer::scheduledTimer(interval_, false, [this](NSTimer& timer) { fire(timer); });
}

void BRScheduledAction::fire(NSTimer& timer) {
    if (timer.isValid() && block_) block_();
}
