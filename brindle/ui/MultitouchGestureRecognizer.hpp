#pragma once
// A recognizer that follows single fingers instead of recognising a gesture: an ordered list of
// tracked touches held to a capacity (a full stack ignores new fingers, a full queue drops its
// oldest), a sustain switch that keeps lifted fingers until the next one comes down, the centre
// of the tracked touches, and a delegate told of every begin, move, end and cancel.
// Decided here: a touch in a phase outside the eight known ones is skipped and logged as
// "Unknown touch phase!".
#include <memory>
#include <optional>
#include <vector>

#include "platform/uikit/UIGestureRecognizer.hpp"

class MultitouchGestureRecognizer;

// Every operation is optional: the defaults do nothing.
class MultitouchGestureRecognizerDelegate {
public:
    virtual ~MultitouchGestureRecognizerDelegate() = default;
    virtual void touchDidBegin(MultitouchGestureRecognizer&, UITouch&) {}
    virtual void touchDidMove(MultitouchGestureRecognizer&, UITouch&) {}
    virtual void touchDidCancel(MultitouchGestureRecognizer&, UITouch&) {}
    virtual void touchDidEnd(MultitouchGestureRecognizer&, UITouch&) {}
};

class MultitouchGestureRecognizer : public UIGestureRecognizer {
public:
    enum class Mode : int { stack = 0, queue = 1 };
    enum class MultitouchState : int { ready = 0, live = 1, sustained = 2 };

    using UIGestureRecognizer::UIGestureRecognizer;

    Mode mode = Mode::stack;
    std::weak_ptr<MultitouchGestureRecognizerDelegate> delegate;

    int count() const { return count_; }
    // A lower capacity drops touches at once: the oldest in queue mode, the newest in stack mode.
    void setCount(int c);
    bool sustain() const { return sustain_; }
    // Switching sustain off releases the lifted touches it held.
    void setSustain(bool s);
    const std::vector<std::shared_ptr<UITouch>>& touches() const { return touches_; }

    MultitouchState multitouchState() const;
    std::optional<CGPoint> centroid() const { return centre(false); }
    std::optional<CGPoint> previousCentroid() const { return centre(true); }

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;

private:
    bool tracked(const UITouch& t) const;
    void beginTracking(const std::shared_ptr<UITouch>& t);
    void endTracking(const std::shared_ptr<UITouch>& t);
    void releaseEndedTouches();
    void handleTouches(const UITouchSet& touches);
    std::optional<CGPoint> centre(bool previous) const;
    template <class F>
    void tell(F f, UITouch& t) {
        if (auto d = delegate.lock()) ((*d).*f)(*this, t);
    }

    int count_ = 0;
    bool sustain_ = true;
    std::vector<std::shared_ptr<UITouch>> touches_;
};
