/*
 * Follows one touch from down to up or cancel and turns it into control events for the registered
 * actions. The touch handlers update the tracking and highlight flags first, then call the
 * tracking hooks and last send events, so an action sees the new state. Moves, ends and cancels
 * are ignored unless a touch is being tracked.
 */
#include "platform/uikit/UIControl.hpp"

#include "platform/uikit/UIEvent.hpp"

void UIControl::setEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    setNeedsDisplay();
}

void UIControl::setSelected(bool s) {
    if (s == selected_) return;
    selected_ = s;
    setNeedsDisplay();
}

void UIControl::setHighlighted(bool h) {
    if (h == highlighted_) return;
    highlighted_ = h;
    setNeedsDisplay();
}

// Combines the flags, so a highlighted and selected control gives 1 | 4 = 5; it asks the virtual
// getters, so a subclass's override counts.
UIControlState UIControl::state() const {
    unsigned s = 0;
    if (isHighlighted()) s |= unsigned(UIControlState::highlighted);
    if (!isEnabled()) s |= unsigned(UIControlState::disabled);
    if (isSelected()) s |= unsigned(UIControlState::selected);
    return UIControlState(s);
}

void UIControl::addTarget(Action action, UIControlEvents events) { targets_.push_back({std::move(action), events}); }

UIControlEvents UIControl::allControlEvents() const {
    unsigned all = 0;
    for (auto& t : targets_) all |= unsigned(t.events);
    return UIControlEvents(all);
}

void UIControl::sendActions(UIControlEvents events, UIEvent* event) {
    // An action may drop the last owner of this control or change its targets; the extra reference
    // and the copied list keep the loop valid.
    auto self = shared_from_this();
    auto targets = targets_;
    for (auto& t : targets)
        if (intersects(t.events, events) && t.action) t.action(*this, event);
}

bool UIControl::beginTracking(UITouch&, UIEvent*) { return true; }
bool UIControl::continueTracking(UITouch&, UIEvent*) { return true; }
void UIControl::endTracking(UITouch*, UIEvent*) {}
void UIControl::cancelTracking(UIEvent*) {}

bool UIControl::inside(const UITouch& t) const {
    CGPoint p = t.location(this);
    // Negative insets grow the bounds: for bounds from 0 to 100 the touch counts as inside from
    // -70 to 170, edges included.
    CGRect grown = bounds().insetBy(-kTouchSlop, -kTouchSlop);
    return p.x >= grown.minX() && p.x <= grown.maxX() && p.y >= grown.minY() && p.y <= grown.maxY();
}

std::shared_ptr<UIView> UIControl::hitTest(CGPoint point, UIEvent* event) {
    if (!isEnabled()) return nullptr;
    return UIView::hitTest(point, event);
}

void UIControl::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    auto touch = touches.first();
    if (!touch || tracking_) return;
    auto self = shared_from_this();
    touchInside_ = true;
    tracking_ = true;
    setHighlighted(true);
    // A false result stops the calls to continueTracking() but not the tracking itself: drag and
    // up events are still sent.
    continueTracking_ = beginTracking(*touch, event);
    UIControlEvents e = UIControlEvents::touchDown;
    if (touch->tapCount() > 1) e = e | UIControlEvents::touchDownRepeat;
    sendActions(e, event);
}

void UIControl::touchesMoved(const UITouchSet& touches, UIEvent* event) {
    auto touch = touches.first();
    if (!touch || !tracking_) return;
    auto self = shared_from_this();
    // The old value is kept to detect a crossing: leaving sends touchDragOutside and touchDragExit
    // together in one call.
    bool was = touchInside_;
    touchInside_ = inside(*touch);
    setHighlighted(touchInside_);
    if (continueTracking_) continueTracking_ = continueTracking(*touch, event);
    UIControlEvents e = touchInside_ ? UIControlEvents::touchDragInside : UIControlEvents::touchDragOutside;
    if (was != touchInside_) e = e | (touchInside_ ? UIControlEvents::touchDragEnter : UIControlEvents::touchDragExit);
    sendActions(e, event);
}

void UIControl::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    auto touch = touches.first();
    if (!touch || !tracking_) return;
    auto self = shared_from_this();
    touchInside_ = inside(*touch);
    // Tracking is over before the hook and the actions run, while touchInside_ keeps its value
    // until they are done.
    tracking_ = false;
    setHighlighted(false);
    endTracking(touch.get(), event);
    if (touchInside_)
        sendActions(UIControlEvents::touchUpInside | UIControlEvents::primaryActionTriggered, event);
    else
        sendActions(UIControlEvents::touchUpOutside, event);
    touchInside_ = false;
}

void UIControl::touchesCancelled(const UITouchSet&, UIEvent* event) {
    if (!tracking_) return;
    auto self = shared_from_this();
    tracking_ = false;
    touchInside_ = false;
    setHighlighted(false);
    cancelTracking(event);
    sendActions(UIControlEvents::touchCancel, event);
}
