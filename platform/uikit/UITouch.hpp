#pragma once
// One finger (or the left mouse button) on the screen, from the moment it touches down until it
// lifts or is cancelled, and the ordered sets of touches that handlers receive.
// Decided here:
// - A touch set keeps the order in which touches were added; `first()` is the oldest, and a touch
//   is held once.
// - Locations are kept in window coordinates and converted through every transform on the way to
//   the asked view; a null view means the window's coordinates.
// - `tapCount` counts touches that began within 0.35 s of the last one's end and within 22 points
//   of it, on the same window; a touch that moved more than 22 points counts no further taps.
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/coregraphics/CGGeometry.hpp"

class UIView;
class UIWindow;
class UIGestureRecognizer;

enum class UITouchPhase : int {
    began = 0,
    moved = 1,
    stationary = 2,
    ended = 3,
    cancelled = 4,
    regionEntered = 5,
    regionMoved = 6,
    regionExited = 7,
};

enum class UITouchType : int { direct = 0, indirect = 1, pencil = 2, indirectPointer = 3 };

class UITouch {
public:
    UITouchPhase phase() const { return phase_; }
    int tapCount() const { return tapCount_; }
    double timestamp() const { return timestamp_; }
    UITouchType type() const { return type_; }
    std::shared_ptr<UIView> view() const { return view_.lock(); }
    std::shared_ptr<UIWindow> window() const { return window_.lock(); }
    std::vector<std::shared_ptr<UIGestureRecognizer>> gestureRecognizers() const;

    CGPoint location(const UIView* in) const;
    CGPoint location(const std::shared_ptr<UIView>& in) const { return location(in.get()); }
    CGPoint previousLocation(const UIView* in) const;
    CGPoint previousLocation(const std::shared_ptr<UIView>& in) const { return previousLocation(in.get()); }

    // Set by the window that tracks the touch.
    struct Update {
        UITouchPhase phase;
        CGPoint windowLocation;
        double timestamp;
    };
    void update(const Update& u);
    void setView(const std::shared_ptr<UIView>& v) { view_ = v; }
    void setWindow(const std::shared_ptr<UIWindow>& w) { window_ = w; }
    void setTapCount(int n) { tapCount_ = n; }
    void setType(UITouchType t) { type_ = t; }
    void setGestureRecognizers(std::vector<std::weak_ptr<UIGestureRecognizer>> r) { recognizers_ = std::move(r); }
    CGPoint windowLocation() const { return location_; }
    CGPoint startLocation() const { return start_; }

private:
    CGPoint convert(CGPoint windowPoint, const UIView* in) const;

    UITouchPhase phase_ = UITouchPhase::began;
    UITouchType type_ = UITouchType::direct;
    int tapCount_ = 1;
    double timestamp_ = 0;
    CGPoint location_, previous_, start_;
    bool started_ = false;
    std::weak_ptr<UIView> view_;
    std::weak_ptr<UIWindow> window_;
    std::vector<std::weak_ptr<UIGestureRecognizer>> recognizers_;
};

class UITouchSet {
public:
    using Ptr = std::shared_ptr<UITouch>;
    UITouchSet() = default;
    UITouchSet(std::initializer_list<Ptr> touches) {
        for (auto& t : touches) insert(t);
    }

    void insert(const Ptr& t);
    void erase(const UITouch* t);
    bool contains(const UITouch* t) const;
    Ptr first() const { return items_.empty() ? nullptr : items_.front(); }
    std::size_t size() const { return items_.size(); }
    std::size_t count() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    bool isEmpty() const { return items_.empty(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<Ptr> items_;
};
