/*
 * Runs the state machine behind gestures and the tap gesture built on it. Touches enter through
 * deliver, which tracks them and passes them to the handlers; those call setState, which consults
 * the recognizers that must fail first, runs the actions, tells the waiting recognizers and resets
 * once no touch is left. Tap counting adds a delayed block on the main queue that fails the
 * gesture when the next tap does not come in time. A recognizer must be owned by a shared_ptr,
 * since deliver and fire call shared_from_this.
 */
#include "platform/uikit/UIGestureRecognizer.hpp"

#include <cmath>

#include "platform/foundation/DispatchQueue.hpp"
#include "platform/uikit/UIEvent.hpp"
#include "platform/uikit/UIView.hpp"

UIGestureRecognizer::~UIGestureRecognizer() = default;

void UIGestureRecognizer::setEnabled(bool e) {
    enabled_ = e;
    if (!e && (state_ == UIGestureRecognizerState::began || state_ == UIGestureRecognizerState::changed))
        setState(UIGestureRecognizerState::cancelled);
}

// Both sides hold weak references, so a dependency extends neither lifetime. Null and self are
// ignored; waiting on oneself could never resolve.
void UIGestureRecognizer::require(toFail_t, const std::shared_ptr<UIGestureRecognizer>& other) {
    if (!other || other.get() == this) return;
    mustFail_.push_back(other);
    other->waitingOnMe_.push_back(weak_from_this());
}

void UIGestureRecognizer::setState(UIGestureRecognizerState s) {
    using S = UIGestureRecognizerState;
    if (s == S::ended || s == S::began) {
        for (auto& w : mustFail_) {
            auto other = w.lock();
            if (!other || !other->enabled_) continue;
            // The other one has already won, so this recognition turns into a failure.
            if (other->recognizedTouches()) {
                s = S::failed;
                break;
            }
            // The other is still undecided: state_ stays as it was, and waiting_ keeps touches
            // from the handlers until dependencyChanged tries again.
            if (other->state_ == S::possible) {
                waiting_ = true;
                return;
            }
        }
    }
    waiting_ = false;
    state_ = s;
    if (s == S::began || s == S::changed || s == S::ended || s == S::cancelled) fire();
    // Waiters read state_ in dependencyChanged and again in setState, so they are told after it is
    // set and before finishIfDone can put it back to possible, which would leave them waiting.
    if (s == S::failed || s == S::ended || s == S::began) {
        auto waiters = waitingOnMe_;
        for (auto& w : waiters)
            if (auto other = w.lock()) other->dependencyChanged(*this);
    }
    finishIfDone();
}

// A failure retries with ended, which walks mustFail_ again, so a second dependency that is still
// possible keeps the recognition on hold.
void UIGestureRecognizer::dependencyChanged(UIGestureRecognizer& other) {
    if (!waiting_) return;
    if (other.state_ == UIGestureRecognizerState::failed)
        setState(UIGestureRecognizerState::ended);
    else
        setState(UIGestureRecognizerState::failed);
}

void UIGestureRecognizer::fire() {
    auto self = shared_from_this();  // an action may drop the last reference
    // Iterating over a copy lets an action add another target without invalidating the loop.
    auto actions = actions_;
    for (auto& a : actions)
        if (a) a(*this);
}

void UIGestureRecognizer::finishIfDone() {
    using S = UIGestureRecognizerState;
    // A finger still down or a held recognition postpones the reset; deliver calls this again
    // after removing lifted touches.
    if (!touches_.empty() || waiting_) return;
    if (state_ == S::ended || state_ == S::failed || state_ == S::cancelled) {
        reset();
        state_ = S::possible;
    }
}

CGPoint UIGestureRecognizer::location(const UIView* in) const {
    // With no touches the origin is returned instead of dividing by zero. Touches at (0, 0) and
    // (10, 20) give (5, 10).
    if (touches_.empty()) return {};
    CGFloat x = 0, y = 0;
    for (auto& t : touches_) {
        auto p = t->location(in);
        x += p.x;
        y += p.y;
    }
    return {x / touches_.size(), y / touches_.size()};
}

// Touches join before the handler and leave after it, so location still counts the lifting finger
// while an ended action runs. They are tracked even when the handler is skipped, so a failed
// recognizer stays failed until the last finger is up.
void UIGestureRecognizer::deliver(UITouchPhase phase, const UITouchSet& touches, UIEvent* event) {
    using S = UIGestureRecognizerState;
    auto self = shared_from_this();
    if (phase == UITouchPhase::began)
        for (auto& t : touches) touches_.insert(t);
    bool live = enabled_ && !waiting_ && state_ != S::failed && state_ != S::cancelled && state_ != S::ended;
    if (live) {
        switch (phase) {
            case UITouchPhase::began: touchesBegan(touches, event); break;
            case UITouchPhase::moved: touchesMoved(touches, event); break;
            case UITouchPhase::ended: touchesEnded(touches, event); break;
            case UITouchPhase::cancelled: touchesCancelled(touches, event); break;
            default: break;
        }
    }
    if (phase == UITouchPhase::ended || phase == UITouchPhase::cancelled) {
        for (auto& t : touches) touches_.erase(t.get());
        finishIfDone();
    }
}

void UIGestureRecognizer::touchesBegan(const UITouchSet&, UIEvent*) {}
void UIGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*) {}
void UIGestureRecognizer::touchesEnded(const UITouchSet&, UIEvent*) {}
void UIGestureRecognizer::touchesCancelled(const UITouchSet&, UIEvent*) {
    if (state_ == UIGestureRecognizerState::began || state_ == UIGestureRecognizerState::changed)
        setState(UIGestureRecognizerState::cancelled);
    else if (state_ == UIGestureRecognizerState::possible)
        setState(UIGestureRecognizerState::failed);
}

void UITapGestureRecognizer::reset() {
    taps_ = 0;
    fingers_ = 0;
    ++generation_;
}

// A later touch or a reset moves generation_ on, which disarms the block: armed with 5 and finding
// 6, it does nothing.
void UITapGestureRecognizer::armTimeout() {
    unsigned generation = ++generation_;
    std::weak_ptr<UIGestureRecognizer> weak = weak_from_this();
    DispatchQueue::main().asyncAfter(kTapInterval, [weak, generation] {
        auto self = std::static_pointer_cast<UITapGestureRecognizer>(weak.lock());
        if (!self || self->generation_ != generation) return;
        if (self->state() == UIGestureRecognizerState::possible && self->fingers_ == 0)
            self->setState(UIGestureRecognizerState::failed);
    });
}

void UITapGestureRecognizer::touchesBegan(const UITouchSet& touches, UIEvent*) {
    ++generation_;  // the pending timeout no longer applies
    fingers_ += int(touches.size());
    if (fingers_ > 1) return setState(UIGestureRecognizerState::failed);
    down_ = touches.first()->location(nullptr);
}

void UITapGestureRecognizer::touchesMoved(const UITouchSet& touches, UIEvent*) {
    for (auto& t : touches) {
        auto p = t->location(nullptr);
        // Measured from the touch-down in window coordinates: a move of 6 by 8 is exactly 10 and
        // passes, 9 by 9 is about 12.7 and fails.
        if (std::hypot(p.x - down_.x, p.y - down_.y) > kAllowableMovement)
            return setState(UIGestureRecognizerState::failed);
    }
}

void UITapGestureRecognizer::touchesEnded(const UITouchSet& touches, UIEvent*) {
    fingers_ -= int(touches.size());
    if (fingers_ > 0) return;
    fingers_ = 0;
    // With two taps required, the first lift makes taps_ 1 and arms the timeout; the second makes
    // it 2 and ends the gesture.
    if (++taps_ >= tapsRequired_) return setState(UIGestureRecognizerState::ended);
    armTimeout();
}

void UITapGestureRecognizer::touchesCancelled(const UITouchSet&, UIEvent*) {
    setState(UIGestureRecognizerState::failed);
}
