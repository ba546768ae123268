#pragma once
// The touch strip of the pitch and modulation wheels: a finger's height is a position 0 (bottom)
// … 1 (top) mapped into `verticalRange`, reported while touched; a marker (`TouchPoint`) follows
// the finger; a reset animates the marker back in 0.05 s and then tells the completion handler.
// Decided here: the pad draws its track (a rounded well) so a user sees where it is; the marker is
// as wide as the pad allows (58 points at most), follows the pad's bounds when they change, and is
// kept whole inside the pad at the ends of its travel.
#include <functional>
#include <memory>

#include "brindle/internals/BRHelpers.hpp"
#include "tessaline/controls/ControlProtocols.hpp"

class TouchPoint : public UIView {
public:
    using UIView::UIView;
    double x = 0, y = 0;
    double width = 61;
    void draw(const CGRect& rect) override;
};

class BRVerticalPad : public UIView {
public:
    using CompletionHandler = std::function<void(double value, bool ended, bool reset)>;
    explicit BRVerticalPad(CGRect frame = {}) : UIView(frame) {}
    explicit BRVerticalPad(const NSCoder& coder) : UIView(coder), fromArchive_(true) {}
    void awakeFromNib() override;

    std::shared_ptr<UITouch> firstTouch;
    ValueCallback callback = [](double) {};
    CompletionHandler completionHandler = [](double, bool, bool) {};
    CGFloat x = 0;
    CGFloat y = 0;
    CGFloat lastX = 0, lastY = 0;
    CGFloat centerPointX = 0;
    CGFloat yVisualAdjust = 6;
    double verticalTaper = 1;
    ClosedRange<double> verticalRange() const { return range_; }
    void setVerticalRange(ClosedRange<double> r);
    double verticalValue() const { return verticalValue_; }
    void setVerticalValue(double v);
    double value = 0;
    std::shared_ptr<TouchPoint> touchPointView;

    virtual void moveTouchPoint(double position, bool send);
    virtual void resetToPosition(double x, double y);
    virtual void trackTouch(CGPoint location, bool began);

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet&, UIEvent*) override {}
    void layoutSubviews() override;
    void draw(const CGRect& rect) override;
    // Puts the marker at the place of position p (0 bottom … 1 top), kept there when the pad's
    // bounds change.
    void placeMarkerAt(double position);

private:
    double positionOf(double v) const { return normalized(v, range_, verticalTaper); }
    double valueOf(double p) const { return denormalized(p, range_, verticalTaper); }
    // Moves the marker's centre to the height `centreY`, kept inside the pad.
    void placeMarker(CGFloat centreY);
    ClosedRange<double> range_{0, 1};
    double markerPosition_ = 0.5;  // what the marker shows, for a new layout
    double verticalValue_ = 0;
    bool fromArchive_ = false;
    CGSize laidOutFor_;
};
