#pragma once
// Gesture recognizers: objects attached to a view that see its touches before the view does.
// Decided here:
// - For each touch event the window serves the recognizers of the touched view and of its
//   ancestors (nearest view first, each view's in the order added), then the view.
// - When a recognizer recognizes (discrete: `ended`; continuous: `began`) and
//   `cancelsTouchesInView` is true, the view gets `touchesCancelled` for those touches and sees
//   no more of them.
// - A recognizer that must wait for another to fail (`require(toFail:)`) holds its recognition
//   until the other fails (then it fires) or recognizes (then it fails).
// - Once every touch it saw has ended, a recognizer that ended, failed or was cancelled is reset
//   to `possible`.
// - Actions run for `began`, `changed`, `ended` (recognized) and `cancelled`, in the order added.
#include <functional>
#include <memory>
#include <vector>

#include "platform/coregraphics/CGGeometry.hpp"
#include "platform/uikit/UITouch.hpp"

class UIEvent;
class UIView;

enum class UIGestureRecognizerState : int {
    possible = 0,
    began = 1,
    changed = 2,
    ended = 3,
    cancelled = 4,
    failed = 5,
    recognized = 3,
};

class UIGestureRecognizer : public std::enable_shared_from_this<UIGestureRecognizer> {
public:
    struct toFail_t {};
    using Action = std::function<void(UIGestureRecognizer&)>;

    UIGestureRecognizer() = default;
    explicit UIGestureRecognizer(Action action) { addTarget(std::move(action)); }
    // The action runs while `target` lives (a weak target).
    template <class T>
    UIGestureRecognizer(const std::shared_ptr<T>& target, void (T::*selector)(UIGestureRecognizer&)) {
        addTarget(target, selector);
    }
    virtual ~UIGestureRecognizer();

    void addTarget(Action action) { actions_.push_back(std::move(action)); }
    template <class T>
    void addTarget(const std::shared_ptr<T>& target, void (T::*selector)(UIGestureRecognizer&)) {
        std::weak_ptr<T> weak = target;
        actions_.push_back([weak, selector](UIGestureRecognizer& g) {
            if (auto t = weak.lock()) ((*t).*selector)(g);
        });
    }

    UIGestureRecognizerState state() const { return state_; }
    // Subclasses move the state; the window and `require(toFail:)` do the rest.
    virtual void setState(UIGestureRecognizerState s);

    std::shared_ptr<UIView> view() const { return view_.lock(); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e);
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool c) { cancelsTouchesInView_ = c; }
    void require(toFail_t, const std::shared_ptr<UIGestureRecognizer>& other);
    void requireToFail(const std::shared_ptr<UIGestureRecognizer>& other) { require(toFail_t{}, other); }

    // The centroid of the touches it tracks, in `in`'s coordinates (window if null).
    CGPoint location(const UIView* in) const;
    CGPoint location(const std::shared_ptr<UIView>& in) const { return location(in.get()); }
    std::size_t numberOfTouches() const { return touches_.size(); }

    virtual void touchesBegan(const UITouchSet& touches, UIEvent* event);
    virtual void touchesMoved(const UITouchSet& touches, UIEvent* event);
    virtual void touchesEnded(const UITouchSet& touches, UIEvent* event);
    virtual void touchesCancelled(const UITouchSet& touches, UIEvent* event);
    virtual void reset() {}

    // Called by the view and the window.
    void attach(const std::shared_ptr<UIView>& v) { view_ = v; }
    void deliver(UITouchPhase phase, const UITouchSet& touches, UIEvent* event);
    bool recognizedTouches() const {
        return state_ == UIGestureRecognizerState::began || state_ == UIGestureRecognizerState::changed ||
               state_ == UIGestureRecognizerState::ended;
    }

private:
    void fire();
    void dependencyChanged(UIGestureRecognizer& other);
    void finishIfDone();

    std::vector<Action> actions_;
    UIGestureRecognizerState state_ = UIGestureRecognizerState::possible;
    std::weak_ptr<UIView> view_;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    bool waiting_ = false;  // recognized, but another must fail first
    UITouchSet touches_;
    std::vector<std::weak_ptr<UIGestureRecognizer>> mustFail_;
    std::vector<std::weak_ptr<UIGestureRecognizer>> waitingOnMe_;
};

inline constexpr UIGestureRecognizer::toFail_t toFail{};

// Recognizes 1 or more taps of one finger. Decided here: taps follow within 0.35 s of the last
// lift; a finger that moves more than 10 points from where it touched down fails the gesture; a
// second finger fails it too.
class UITapGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    static constexpr double kTapInterval = 0.35;
    static constexpr CGFloat kAllowableMovement = 10;

    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int n) { tapsRequired_ = n < 1 ? 1 : n; }
    int numberOfTouchesRequired() const { return 1; }

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;
    void reset() override;

private:
    void armTimeout();
    int tapsRequired_ = 1;
    int taps_ = 0;
    int fingers_ = 0;
    unsigned generation_ = 0;
    CGPoint down_;
};
