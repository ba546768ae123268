/*
 * Records where a touch is and was, and picks the touches of an event by view or by recognizer.
 * Positions stay in window coordinates and are converted only when asked for.
 */
#include "platform/uikit/UITouch.hpp"

#include <algorithm>

#include "platform/uikit/UIEvent.hpp"
#include "platform/uikit/UIGestureRecognizer.hpp"
#include "platform/uikit/UIView.hpp"

std::vector<std::shared_ptr<UIGestureRecognizer>> UITouch::gestureRecognizers() const {
    std::vector<std::shared_ptr<UIGestureRecognizer>> out;
    // Recognizers are held weakly; those already destroyed are left out.
    for (auto& w : recognizers_)
        if (auto r = w.lock()) out.push_back(r);
    return out;
}

void UITouch::update(const Update& u) {
    // Must run before location_ is overwritten. The first update has no earlier point, so it uses
    // its own and the movement is zero.
    previous_ = started_ ? location_ : u.windowLocation;
    if (!started_) start_ = u.windowLocation;
    started_ = true;
    phase_ = u.phase;
    location_ = u.windowLocation;
    timestamp_ = u.timestamp;
}

CGPoint UITouch::convert(CGPoint p, const UIView* in) const {
    if (!in) return p;
    return in->convertFromWindow(p);
}

CGPoint UITouch::location(const UIView* in) const { return convert(location_, in); }
CGPoint UITouch::previousLocation(const UIView* in) const { return convert(previous_, in); }

void UITouchSet::insert(const Ptr& t) {
    // Drops null and repeated touches, so a recognizer listed twice on a touch still yields it
    // once.
    if (t && !contains(t.get())) items_.push_back(t);
}

void UITouchSet::erase(const UITouch* t) {
    std::erase_if(items_, [t](const Ptr& p) { return p.get() == t; });
}

bool UITouchSet::contains(const UITouch* t) const {
    return std::any_of(items_.begin(), items_.end(), [t](const Ptr& p) { return p.get() == t; });
}

UITouchSet UIEvent::touches(const UIView* view) const {
    UITouchSet out;
    for (auto& t : all_)
        if (t->view().get() == view) out.insert(t);
    return out;
}

UITouchSet UIEvent::touches(const UIGestureRecognizer* recognizer) const {
    UITouchSet out;
    for (auto& t : all_)
        for (auto& r : t->gestureRecognizers())
            if (r.get() == recognizer) out.insert(t);
    return out;
}
