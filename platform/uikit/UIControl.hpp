#pragma once
// A view that turns touches into actions: tracking of a touch from down to up, states (enabled,
// selected, highlighted) and targets with actions per event.
// Decided here: a touch counts as inside while it is within the bounds grown by 70 points on
// every side (so a finger may wander a little); a disabled control is not hit, so its touches go
// to the view below it; actions run in the order added.
#include <functional>
#include <memory>
#include <vector>

#include "platform/uikit/UIView.hpp"

enum class UIControlEvents : unsigned {
    touchDown = 1u << 0,
    touchDownRepeat = 1u << 1,
    touchDragInside = 1u << 2,
    touchDragOutside = 1u << 3,
    touchDragEnter = 1u << 4,
    touchDragExit = 1u << 5,
    touchUpInside = 1u << 6,
    touchUpOutside = 1u << 7,
    touchCancel = 1u << 8,
    valueChanged = 1u << 12,
    primaryActionTriggered = 1u << 13,
    editingDidBegin = 1u << 16,
    editingChanged = 1u << 17,
    editingDidEnd = 1u << 18,
    editingDidEndOnExit = 1u << 19,
    allTouchEvents = 0x00000FFFu,
    allEditingEvents = 0x000F0000u,
    allEvents = 0xFFFFFFFFu,
};
inline constexpr UIControlEvents operator|(UIControlEvents a, UIControlEvents b) {
    return UIControlEvents(unsigned(a) | unsigned(b));
}
inline constexpr bool intersects(UIControlEvents a, UIControlEvents b) { return (unsigned(a) & unsigned(b)) != 0; }

enum class UIControlState : unsigned { normal = 0, highlighted = 1, disabled = 2, selected = 4 };
inline constexpr UIControlState operator|(UIControlState a, UIControlState b) { return UIControlState(unsigned(a) | unsigned(b)); }

class UIControl : public UIView {
public:
    using Action = std::function<void(UIControl& sender, UIEvent* event)>;
    static constexpr CGFloat kTouchSlop = 70;

    using UIView::UIView;

    virtual bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool e);
    virtual bool isSelected() const { return selected_; }
    virtual void setSelected(bool s);
    virtual bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool h);
    UIControlState state() const;
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    void addTarget(Action action, UIControlEvents events);
    // The action runs while `target` lives (a weak target).
    template <class T>
    void addTarget(const std::shared_ptr<T>& target, void (T::*selector)(UIControl&), UIControlEvents events) {
        std::weak_ptr<T> weak = target;
        addTarget([weak, selector](UIControl& c, UIEvent*) {
            if (auto t = weak.lock()) ((*t).*selector)(c);
        }, events);
    }
    void removeAllTargets() { targets_.clear(); }
    UIControlEvents allControlEvents() const;
    void sendActions(UIControlEvents events, UIEvent* event = nullptr);

    virtual bool beginTracking(UITouch& touch, UIEvent* event);
    virtual bool continueTracking(UITouch& touch, UIEvent* event);
    virtual void endTracking(UITouch* touch, UIEvent* event);
    virtual void cancelTracking(UIEvent* event);

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;
    std::shared_ptr<UIView> hitTest(CGPoint point, UIEvent* event) override;

private:
    bool inside(const UITouch& t) const;
    struct Target {
        Action action;
        UIControlEvents events;
    };
    std::vector<Target> targets_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    bool continueTracking_ = false;
};
