/*
 * Turns drags, wheel steps and direct calls into one clamped change of the bounds origin, made in
 * setContentOffset(). A touch starts tracking in touchesBegan(), may become a drag in
 * touchesMoved(), and has both flags reset when it ends or is cancelled. A touch that ends without
 * a drag goes to tapped().
 */
#include "platform/uikit/UIScrollView.hpp"

#include <algorithm>
#include <cmath>

#include "platform/uikit/UITouch.hpp"

UIScrollView::UIScrollView(CGRect frame) : UIView(frame) { setClipsToBounds(true); }

void UIScrollView::setContentSize(CGSize s) {
    contentSize_ = s;
    // Clamps the current offset again: in a view 200 high, shrinking the content from 500 to 300
    // moves an offset of 250 to 100.
    setContentOffset(contentOffset());
}

CGPoint UIScrollView::maximumOffset() const {
    // Content smaller than the view gives 0, not a negative limit, which std::clamp below could
    // not take.
    return {std::max<CGFloat>(0, contentSize_.width - bounds().width()),
            std::max<CGFloat>(0, contentSize_.height - bounds().height())};
}

void UIScrollView::setContentOffset(CGPoint p, bool) {
    const CGPoint m = maximumOffset();
    const CGPoint clamped{std::clamp<CGFloat>(p.x, 0, m.x), std::clamp<CGFloat>(p.y, 0, m.y)};
    CGRect b = bounds();
    // An offset already at its limit ends here, so nothing is redrawn and didScroll is not called.
    if (b.origin.x == clamped.x && b.origin.y == clamped.y) return;
    b.origin = clamped;
    setBounds(b);
    setNeedsLayout();
    setNeedsDisplay();
    offsetChanged();
    if (didScroll) didScroll(*this);
}

void UIScrollView::touchesBegan(const UITouchSet& touches, UIEvent*) {
    if (touches.empty()) return;
    // Window points: the content moves under the finger while dragging.
    start_ = last_ = (*touches.begin())->location(nullptr);
    tracking_ = true;
    dragging_ = false;
}

void UIScrollView::touchesMoved(const UITouchSet& touches, UIEvent*) {
    if (!tracking_ || touches.empty()) return;
    const CGPoint p = (*touches.begin())->location(nullptr);
    // Once set, the flag holds until the touch is over, so a finger that returns to its start is
    // no tap. `last_` also advances before that: two moves of 6 points scroll by 6, not 12.
    if (!dragging_ && std::hypot(p.x - start_.x, p.y - start_.y) >= kTapSlop) dragging_ = true;
    if (dragging_ && scrollEnabled_) {
        const CGPoint o = contentOffset();
        setContentOffset({o.x - (p.x - last_.x), o.y - (p.y - last_.y)});
    }
    last_ = p;
}

void UIScrollView::touchesEnded(const UITouchSet& touches, UIEvent*) {
    // Read before the next line clears both flags.
    const bool tap = tracking_ && !dragging_;
    tracking_ = dragging_ = false;
    if (tap && !touches.empty()) tapped((*touches.begin())->location(this));
}

void UIScrollView::touchesCancelled(const UITouchSet&, UIEvent*) { tracking_ = dragging_ = false; }

void UIScrollView::scrollWheel(CGFloat dx, CGFloat dy) {
    if (!scrollEnabled_) return;
    const CGPoint o = contentOffset();
    setContentOffset({o.x - dx * kWheelStep, o.y - dy * kWheelStep});
}
