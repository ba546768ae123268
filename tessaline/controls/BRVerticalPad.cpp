#include "tessaline/controls/BRVerticalPad.hpp"

#include <algorithm>

#include "tessaline/controls/PickerStyleKits.hpp"

void TouchPoint::draw(const CGRect&) {
    TouchPointStyleKit::drawTouchPoint({x, y, width, width}, ResizingBehavior::fitInFrame);
}

void BRVerticalPad::awakeFromNib() {
    if (!fromArchive_ || touchPointView) return;
    centerPointX = bounds().width() / 2;
    touchPointView = std::make_shared<TouchPoint>(CGRect{-200, -200, 58, 58});
    touchPointView->setCenter({centerPointX, bounds().height() / 2});
    touchPointView->setOpaque(false);
    addSubview(touchPointView);
}

void BRVerticalPad::setVerticalValue(double v) {
    verticalValue_ = clamp(v, range_);
    y = CGFloat(positionOf(verticalValue_));
}

void BRVerticalPad::setVerticalRange(ClosedRange<double> r) {
    range_ = r;
    y = CGFloat(positionOf(verticalValue_));
}

void BRVerticalPad::placeMarker(CGFloat centreY) {
    if (touchPointView) touchPointView->setCenter({centerPointX, centreY});
}

void BRVerticalPad::moveTouchPoint(double p, bool send) {
    const CGFloat h = bounds().height();
    placeMarker(h - h * p + yVisualAdjust);
    if (send) callback(p);
}

void BRVerticalPad::trackTouch(CGPoint t, bool began) {
    const CGFloat h = bounds().height();
    y = h > 0 ? std::clamp<CGFloat>(1 - t.y / h, 0, 1) : 0;
    placeMarker(t.y + yVisualAdjust);
    setVerticalValue(valueOf(y));
    callback(verticalValue_);
    if (began) callback(verticalValue_ + 0.001);
}

void BRVerticalPad::resetToPosition(double rx, double ry) {
    const CGFloat h = bounds().height();
    std::weak_ptr<BRVerticalPad> weak = std::static_pointer_cast<BRVerticalPad>(shared_from_this());
    UIView::animate(
        0.05, 0, UIViewAnimationOptions::none,
        [weak, h, ry] {
            if (auto pad = weak.lock()) pad->placeMarker((1 - ry) * h + pad->yVisualAdjust);
        },
        [weak, rx, ry](bool) {
            auto pad = weak.lock();
            if (!pad) return;
            pad->x = CGFloat(rx);
            pad->y = CGFloat(ry);
            pad->setVerticalValue(pad->valueOf(ry));
            pad->completionHandler(pad->verticalValue_, true, true);
        });
}

void BRVerticalPad::touchesBegan(const UITouchSet& touches, UIEvent*) {
    for (const auto& t : touches) trackTouch(t->location(this), true);
}

void BRVerticalPad::touchesMoved(const UITouchSet& touches, UIEvent*) {
    const CGRect b = bounds();
    for (const auto& t : touches) {
        const CGPoint p = t->location(this);
        if (p.y > b.minY() && p.y < b.maxY()) trackTouch(p, false);
    }
}

void BRVerticalPad::touchesEnded(const UITouchSet&, UIEvent*) { completionHandler(verticalValue_, true, false); }
