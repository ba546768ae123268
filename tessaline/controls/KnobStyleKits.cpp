/*
 * Paints two knobs from vector shapes at fixed coordinates of each kit's own canvas size, which
 * KitCanvas relates to the frame asked for. Both lay down the still parts first and the indicator
 * bar last. The bar is drawn inside a saved state that moves the origin to (64, 64) and turns it
 * by knobIndicatorAngle, so the turn reaches nothing else. Nothing is kept between calls.
 */
#include "tessaline/controls/KnobStyleKits.hpp"

#include <cmath>

void FlatKnobStyleKit::drawFlatKnob(const CGRect& frame, ResizingBehavior resizing, CGFloat knobValue) {
    KitCanvas canvas(frame, resizing, FlatKnobStyleKit::canvas);
    if (!canvas) return;
    CGContext& c = *canvas.context;
    const UIColor indicator{0.855, 0.914, 0.918, 1};
    const UIColor body{0.169, 0.169, 0.169, 1};
    const KitShadow barGlow{indicator.withAlphaComponent(0.5), {0, 0}, 8};
    const KitShadow groupGlow{indicator.withAlphaComponent(0.5), {0, 0}, 11};

    c.saveGState();
    c.translateBy(0, 1);
    body.setFill();
    UIBezierPath::ovalIn({13, 13, 102, 102}).fill();

    c.saveGState();
    // Set before the layer opens, the shadow falls once from the finished group instead of from
    // each shape in it.
    setKitShadow(c, groupGlow, canvas.shadowScale);
    c.beginTransparencyLayer();
    c.saveGState();
    c.translateBy(64, 64);
    // At 0.5 the angle is 240 + 120 = 360 degrees, so the bar points straight up; 0 gives 240, and
    // 1 gives 480, which looks like 120.
    c.rotate(knobIndicatorAngle(knobValue));
    fillWithShadow(c, UIBezierPath(CGRect{-3.42, -53.11, 6.95, 35.8}), indicator, barGlow, canvas.shadowScale);
    c.restoreGState();
    c.endTransparencyLayer();
    c.restoreGState();
    c.restoreGState();
}

void KnobStyleKit2::drawFMKnob(const CGRect& frame, ResizingBehavior resizing, CGFloat knobValue) {
    KitCanvas canvas(frame, resizing, KnobStyleKit2::canvas);
    if (!canvas) return;
    CGContext& c = *canvas.context;
    const UIColor black{0, 0, 0, 1}, light{0.855, 0.914, 0.918, 1}, dark{0.18, 0.18, 0.192, 1},
        middle{0.498, 0.498, 0.51, 1}, darkest{0.141, 0.141, 0.161, 1};
    const KitShadow faceDrop{black.withAlphaComponent(0.46), {2, 8}, 5};
    const KitShadow faceInner{middle.withAlphaComponent(0.41), {0, 10}, 5};
    const KitShadow barGlow{light, {0, 0}, 8};

    c.saveGState();
    black.setFill();
    UIBezierPath::ovalIn({4, 4, 120, 120}).fill();
    // The gradient runs from y 115 up to y 13, so darkest lies at the bottom and middle at the
    // top.
    gradientFill(c, UIBezierPath::ovalIn({13, 13, 102, 102}), {darkest, dark, middle}, {0, 0.51, 1}, {64, 115},
                 {64, 13});
    const UIBezierPath face = UIBezierPath::ovalIn({19, 19, 90, 90});
    c.saveGState();
    setKitShadow(c, faceDrop, canvas.shadowScale);
    c.beginTransparencyLayer();
    gradientFill(c, face, {dark, mixed(dark, darkest, 0.5), darkest, mixed(darkest, middle, 0.5), middle},
                 {0, 0.23, 0.41, 0.73, 1}, {64, 109}, {64, 19});
    c.endTransparencyLayer();
    c.restoreGState();
    innerShadow(c, face, faceInner, canvas.shadowScale);
    c.saveGState();
    c.translateBy(64, 64);
    c.rotate(knobIndicatorAngle(knobValue));
    fillWithShadow(c, UIBezierPath(CGRect{-3, -45, 6, 35}), light, barGlow, canvas.shadowScale);
    c.restoreGState();
    c.restoreGState();
}
