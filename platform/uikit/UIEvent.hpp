#pragma once
// The touches of one moment of input: every touch in progress on the window, and the subsets per
// view and recognizer.
#include <memory>

#include "platform/uikit/UITouch.hpp"

enum class UIEventType : int { touches = 0, motion = 1, remoteControl = 2, presses = 3, scroll = 10, hover = 11 };

class UIEvent {
public:
    explicit UIEvent(UIEventType type = UIEventType::touches, double timestamp = 0)
        : type_(type), timestamp_(timestamp) {}
    UIEventType type() const { return type_; }
    double timestamp() const { return timestamp_; }
    const UITouchSet& allTouches() const { return all_; }
    UITouchSet touches(const UIView* view) const;
    UITouchSet touches(const UIGestureRecognizer* recognizer) const;

    void setTouches(UITouchSet all, double timestamp) {
        all_ = std::move(all);
        timestamp_ = timestamp;
    }

private:
    UIEventType type_;
    double timestamp_;
    UITouchSet all_;
};
