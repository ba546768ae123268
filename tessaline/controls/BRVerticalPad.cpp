/*
 * Turns a finger's height on a vertical strip into a value and moves a marker along with it.
 * Touches pass through trackTouch, which sets position, marker and value before it reports.
 * Positions run from 0 at the bottom to 1 at the top while view coordinates grow downwards, so the
 * code flips between them. The marker's position is stored apart from its pixels, which lets a new
 * layout put it back.
 */
#include "tessaline/controls/BRVerticalPad.hpp"

#include <algorithm>

#include "platform/coregraphics/UIGraphics.hpp"
#include "platform/uikit/UIBezierPath.hpp"
#include "tessaline/controls/PickerStyleKits.hpp"

void TouchPoint::draw(const CGRect&) {
    TouchPointStyleKit::drawTouchPoint({x, y, width, width}, ResizingBehavior::fitInFrame);
}

// Only a pad loaded from an archive gets a marker, and only once; the other methods cope with its
// absence.
void BRVerticalPad::awakeFromNib() {
    if (!fromArchive_ || touchPointView) return;
    centerPointX = bounds().width() / 2;
    touchPointView = std::make_shared<TouchPoint>(CGRect{-200, -200, 58, 58});
    touchPointView->setCenter({centerPointX, bounds().height() / 2});
    touchPointView->setOpaque(false);
    // The marker shows the finger; the pad takes the touches, also those that land on it.
    touchPointView->setUserInteractionEnabled(false);
    addSubview(touchPointView);
    laidOutFor_ = bounds().size;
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
    if (!touchPointView) return;
    // Kept whole inside the pad; a pad lower than its marker (not laid out yet) keeps the place as is.
    const CGFloat h = bounds().height(), half = touchPointView->bounds().height() / 2;
    // std::clamp needs its lower limit not above the upper. A marker of 58 in a pad of 200 may
    // centre from 29 to 171, but a pad of 40 would give 29 and 11.
    touchPointView->setCenter({centerPointX, h > 2 * half ? std::clamp(centreY, half, h - half) : centreY});
}

void BRVerticalPad::placeMarkerAt(double p) {
    markerPosition_ = p;
    const CGFloat h = bounds().height();
    // In a pad 200 high, p = 0.75 gives 200 - 150 + 6 = 56.
    placeMarker(h - h * CGFloat(p) + yVisualAdjust);
}

void BRVerticalPad::layoutSubviews() {
    // Made before the root sets its frame: centre and marker follow the bounds it is given.
    const CGSize size = bounds().size;
    if (!touchPointView || size == laidOutFor_) return;
    // A pad too small for a marker (a hidden keyboard bar) leaves it as it is.
    const CGFloat side = std::clamp<CGFloat>(size.width - 4, 1, 58);
    // Leaves before the size is recorded, so a later layout tries again.
    if (size.height < side) return;
    laidOutFor_ = size;
    centerPointX = size.width / 2;
    touchPointView->setBounds({0, 0, side, side});
    touchPointView->width = side;
    touchPointView->setNeedsDisplay();
    placeMarkerAt(markerPosition_);
}

void BRVerticalPad::draw(const CGRect&) {
    auto* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    const CGRect b = bounds().insetBy(1, 1);
    if (b.isEmpty()) return;
    auto well = UIBezierPath::roundedRect(b, std::min<CGFloat>(8, b.width() / 4));
    UIColor(0.14, 0.145, 0.16, 1).setFill();
    well.fill();
    UIColor(0.3, 0.31, 0.34, 1).setStroke();
    well.setLineWidth(1);
    well.stroke();
}

void BRVerticalPad::moveTouchPoint(double p, bool send) {
    placeMarkerAt(p);
    if (send) callback(p);
}

void BRVerticalPad::trackTouch(CGPoint t, bool began) {
    const CGFloat h = bounds().height();
    // A touch 50 below the top of a pad 200 high gives 0.75; a pad without height gives 0.
    y = h > 0 ? std::clamp<CGFloat>(1 - t.y / h, 0, 1) : 0;
    placeMarker(t.y + yVisualAdjust);
    markerPosition_ = y;
    setVerticalValue(valueOf(y));
    callback(verticalValue_);
    if (began) callback(verticalValue_ + 0.001);
}

void BRVerticalPad::resetToPosition(double rx, double ry) {
    const CGFloat h = bounds().height();
    // The animation may outlive the pad, so its blocks hold it weakly.
    std::weak_ptr<BRVerticalPad> weak = std::static_pointer_cast<BRVerticalPad>(shared_from_this());
    UIView::animate(
        0.05, 0, UIViewAnimationOptions::none,
        [weak, h, ry] {
            if (auto pad = weak.lock()) {
                pad->placeMarker((1 - ry) * h + pad->yVisualAdjust);
                pad->markerPosition_ = ry;
            }
        },
        [weak, rx, ry](bool) {
            auto pad = weak.lock();
            if (!pad) return;
            pad->x = CGFloat(rx);
            pad->y = CGFloat(ry);
            // The value changes only once the animation is over, just before the handler reads it;
            // the handler's last argument marks a reset.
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
        // Moves outside the pad are ignored, so the last value inside stands.
        if (p.y > b.minY() && p.y < b.maxY()) trackTouch(p, false);
    }
}

void BRVerticalPad::touchesEnded(const UITouchSet&, UIEvent*) { completionHandler(verticalValue_, true, false); }
