/*
 * Sorts delivered touches by phase and keeps the tracked ones in order of arrival, telling the
 * delegate after the list has changed. Later events for a finger that was refused or dropped are
 * ignored because it is no longer in the list. With sustain on, a lifted touch stays listed until
 * the next touchesBegan, a drop for capacity, or sustain being switched off.
 */
#include "brindle/ui/MultitouchGestureRecognizer.hpp"

#include <algorithm>

#include "brindle/internals/BRLog.hpp"
#include "platform/uikit/UIView.hpp"

using D = MultitouchGestureRecognizerDelegate;

bool MultitouchGestureRecognizer::tracked(const UITouch& t) const {
    return std::any_of(touches_.begin(), touches_.end(), [&](auto& x) { return x.get() == &t; });
}

void MultitouchGestureRecognizer::beginTracking(const std::shared_ptr<UITouch>& t) {
    // A count of 0 or less means no limit. With count 2 and touches a, b, a new c is ignored in
    // stack mode; in queue mode a ends first, leaving b, c.
    while (count_ > 0 && int(touches_.size()) >= count_) {
        if (mode == Mode::stack) return;
        endTracking(touches_.front());
    }
    touches_.push_back(t);
    tell(&D::touchDidBegin, *t);
}

void MultitouchGestureRecognizer::endTracking(const std::shared_ptr<UITouch>& t) {
    if (!t || !tracked(*t)) return;
    // The argument may be a reference to an element of touches_ itself, as with front(), so a copy
    // must hold the touch through the erase and the delegate call.
    auto keep = t;
    std::erase(touches_, keep);
    tell(&D::touchDidEnd, *keep);
}

void MultitouchGestureRecognizer::releaseEndedTouches() {
    // Iterates over a copy because endTracking() erases from touches_, and the delegate may change
    // the list as well; tracked() then skips touches already gone.
    const auto snapshot = touches_;
    for (auto& t : snapshot)
        if (t->phase() == UITouchPhase::ended && tracked(*t)) endTracking(t);
}

void MultitouchGestureRecognizer::handleTouches(const UITouchSet& delivered) {
    for (auto& t : delivered) {
        switch (t->phase()) {
            case UITouchPhase::began: beginTracking(t); break;
            case UITouchPhase::moved:
            case UITouchPhase::stationary:
                if (tracked(*t)) tell(&D::touchDidMove, *t);
                break;
            case UITouchPhase::ended:
                if (!tracked(*t)) break;
                if (sustain_) {
                    // A held touch reports its lift as a move; its touchDidEnd comes when it is
                    // released.
                    tell(&D::touchDidMove, *t);
                } else {
                    endTracking(t);
                }
                break;
            case UITouchPhase::cancelled:
                // Cancelling drops the touch even with sustain on, and reports a cancel instead of
                // an end.
                if (tracked(*t)) {
                    auto keep = t;
                    std::erase(touches_, keep);
                    tell(&D::touchDidCancel, *keep);
                }
                break;
            case UITouchPhase::regionEntered:
            case UITouchPhase::regionMoved:
            case UITouchPhase::regionExited: break;
            default: BRLog("Unknown touch phase!"); break;
        }
    }
}

void MultitouchGestureRecognizer::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    UIGestureRecognizer::touchesBegan(touches, event);
    // Must precede handleTouches(): in a full stack, lifted touches would otherwise take the
    // places of the new fingers.
    if (sustain_) releaseEndedTouches();
    handleTouches(touches);
}

void MultitouchGestureRecognizer::touchesMoved(const UITouchSet& touches, UIEvent* event) {
    UIGestureRecognizer::touchesMoved(touches, event);
    handleTouches(touches);
}

void MultitouchGestureRecognizer::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    UIGestureRecognizer::touchesEnded(touches, event);
    handleTouches(touches);
}

// The base's cancellation would fail the recognizer and cut it off from later touches.
void MultitouchGestureRecognizer::touchesCancelled(const UITouchSet& touches, UIEvent*) { handleTouches(touches); }

void MultitouchGestureRecognizer::setCount(int c) {
    count_ = c;
    // Strictly greater, since the list need only fit here, while beginTracking() needs a free
    // place.
    while (count_ > 0 && int(touches_.size()) > count_)
        endTracking(mode == Mode::queue ? touches_.front() : touches_.back());
}

void MultitouchGestureRecognizer::setSustain(bool s) {
    const bool was = sustain_;
    sustain_ = s;
    if (was && !s) releaseEndedTouches();
}

MultitouchGestureRecognizer::MultitouchState MultitouchGestureRecognizer::multitouchState() const {
    if (touches_.empty()) return MultitouchState::ready;
    for (auto& t : touches_)
        if (t->phase() != UITouchPhase::ended) return MultitouchState::live;
    return MultitouchState::sustained;
}

std::optional<CGPoint> MultitouchGestureRecognizer::centre(bool previous) const {
    auto v = view();
    if (!v || touches_.empty()) return std::nullopt;
    const double n = double(touches_.size());
    CGPoint c{0, 0};
    for (auto& t : touches_) {
        const CGPoint p = previous ? t->previousLocation(v.get()) : t->location(v.get());
        // The mean is summed in parts: touches at (0, 0) and (10, 20) give (5, 10). The empty
        // check above rules out a division by zero.
        c.x += p.x / n;
        c.y += p.y / n;
    }
    return c;
}
