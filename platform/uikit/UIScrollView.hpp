#pragma once
// A view that shows part of a larger content: the content offset is the bounds origin, moved by
// dragging, by the wheel and by `setContentOffset`, and always kept within the content size.
// Also the index paths of lists.
// Decided here: a wheel notch scrolls 40 points (away from the user shows what is above); a
// touch that moves less than 10 points before it ends is a tap (`tapped`), anything more a drag;
// animated offsets are applied at once.
#include <compare>
#include <functional>

#include "platform/uikit/UIView.hpp"

struct IndexPath {
    long section = 0;
    long item = 0;
    long row() const { return item; }
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

class UIScrollView : public UIView {
public:
    static constexpr CGFloat kWheelStep = 40;
    static constexpr CGFloat kTapSlop = 10;
    explicit UIScrollView(CGRect frame = {});

    CGSize contentSize() const { return contentSize_; }
    void setContentSize(CGSize s);
    CGPoint contentOffset() const { return bounds().origin; }
    void setContentOffset(CGPoint p, bool animated = false);
    // The largest offset the content size allows.
    CGPoint maximumOffset() const;
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool e) { scrollEnabled_ = e; }
    // Called after every change of the offset.
    std::function<void(UIScrollView&)> didScroll;

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;
    void scrollWheel(CGFloat dx, CGFloat dy) override;

protected:
    // A touch that ended without dragging, at a point of the content.
    virtual void tapped(CGPoint) {}
    virtual void offsetChanged() {}

private:
    CGSize contentSize_;
    CGPoint start_, last_;
    bool tracking_ = false, dragging_ = false, scrollEnabled_ = true;
};
