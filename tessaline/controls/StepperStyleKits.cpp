/*
 * Paints three value-entry controls in fixed design coordinates. A draw call first opens a
 * KitCanvas from the caller's frame, the resizing mode and the kit's canvas size, and paints
 * nothing when that yields no canvas. Later shapes cover earlier ones, so backgrounds come before
 * the text, arrows and thumb that sit on them. Nothing is kept between calls: the pressed box,
 * text and thumb position arrive as arguments.
 */
#include "tessaline/controls/StepperStyleKits.hpp"

#include <cmath>

namespace {
const UIColor kPressed{0.369, 0.369, 0.388, 1};
const UIColor kTextAndArrows{0.855, 0.855, 0.855, 1};
const UIColor kOutline = UIColor::black();

// The 1-point outline is centred on the edge, so a left edge at 0.5 fills the column from 0 to 1
// instead of straddling two.
void box(const CGRect& r, const UIColor& fill) { fillAndOutline(UIBezierPath::roundedRect(r, 1), fill, kOutline, 1); }
}  // namespace

void StepperStyleKit::drawStepper(const CGRect& frame, ResizingBehavior resizing, CGFloat valuePressed,
                                  const std::string& text) {
    KitCanvas canvas(frame, resizing, StepperStyleKit::canvas);
    if (!canvas) return;
    CGContext& c = *canvas.context;
    const UIColor normal{0.243, 0.243, 0.263, 1}, textBox{0.2, 0.2, 0.2, 1};
    box({0.5, 2, 35, 31}, valuePressed == 1 ? kPressed : normal);
    box({70.5, 2, 35, 31}, valuePressed == 2 ? kPressed : normal);
    box({35.5, 2, 35, 31}, textBox);
    drawCentredText(c, text, {35.5, 2, 35, 31}, "AvenirNextCondensed-Regular", UIFont::systemFontSize(),
                    kTextAndArrows);
    fillArrow(c, {89.5, 17.5}, -M_PI, 5.33, kTextAndArrows);
    fillArrow(c, {17, 17.5}, 0, 5.33, kTextAndArrows);
}

void TempoStyleKit::drawTempoStepper(const CGRect& frame, ResizingBehavior resizing, CGFloat valuePressed,
                                     const std::string& text) {
    KitCanvas canvas(frame, resizing, TempoStyleKit::canvas);
    if (!canvas) return;
    CGContext& c = *canvas.context;
    const UIColor normal{0.306, 0.306, 0.325, 1}, display{0.212, 0.208, 0.216, 1};
    box({3.5, 38.5, 35, 32}, valuePressed == 1 ? kPressed : normal);
    box({43.5, 38.5, 35, 32}, valuePressed == 2 ? kPressed : normal);
    fillArrow(c, {61.5, 54.5}, -3 * M_PI / 2, 5.5, kTextAndArrows);
    fillArrow(c, {20.5, 55.5}, -M_PI / 2, 5.5, kTextAndArrows);
    box({3.5, 0.5, 75, 33}, display);
    drawCentredText(c, text, {3.5, 0.5, 75, 33}, "AvenirNextCondensed-Regular", 15, kTextAndArrows);
}

CGFloat SliderStyleKit::thumbY(CGFloat sliderY, CGFloat minY, CGFloat maxY) {
    if (minY <= sliderY && sliderY <= maxY) return sliderY;
    return sliderY < minY ? minY : maxY;
}

void SliderStyleKit::drawVerticalSlider(const CGRect& frame, ResizingBehavior resizing, CGFloat sliderY,
                                        CGFloat minY, CGFloat maxY) {
    KitCanvas canvas(frame, resizing, SliderStyleKit::canvas);
    if (!canvas) return;
    CGContext& c = *canvas.context;
    const CGFloat k = canvas.shadowScale;
    const UIColor tick{0.804, 0.8, 0.792, 0.3}, track{0.133, 0.133, 0.133, 1};
    const UIColor line{141 / 255.0, 158 / 255.0, 154 / 255.0, 1};
    const UIColor g1{0.235, 0.235, 0.252, 1}, g2{0.282, 0.282, 0.303, 1}, g3{0.243, 0.243, 0.263, 1},
        g4{0.388, 0.388, 0.409, 1};
    const KitShadow thumbDrop{UIColor(0, 0, 0, 0.31), {0, 3}, 3};
    const KitShadow lineGlow{line, {0, 0}, 6};
    const KitShadow thumbInner{UIColor(0, 0, 0, 0.98), {-1, -1}, 2};

    tick.setFill();
    // The ticks are translucent and must not overlap, or the shared part would look stronger;
    // their order in the list is free. The track painted next covers their middle, x 18 to 24.
    for (CGFloat t : {45, 28, 11, 78, 61, 111, 95, 145, 128}) UIBezierPath(CGRect{2, t, 38, 2}).fill();
    track.setFill();
    UIBezierPath::roundedRect({18, 5, 6, 150}, 2).fill();

    const CGFloat y = thumbY(sliderY, minY, maxY);
    c.saveGState();
    // Moves the origin into the thumb, whose parts use offsets from there. With sliderY 140 and
    // limits 0 and 132, y is 132: the body's top lands at 145.5 - 13.5 = 132 and its bottom at
    // 160, the canvas height.
    c.translateBy(21, y + 13.5);
    const UIBezierPath body = UIBezierPath::roundedRect({-20, -13.5, 40, 28}, 4);
    c.saveGState();
    setKitShadow(c, thumbDrop, k);
    // The layer makes the gradient cast one shadow as a whole; the restore after it takes the
    // shadow off again before the line is drawn.
    c.beginTransparencyLayer();
    gradientFill(c, body, {g1, mixed(g1, g2, 0.5), g2, g3, g4}, {0.1, 0.1, 0.19, 0.61, 1}, {0, 14.5}, {0, -13.5});
    c.endTransparencyLayer();
    c.restoreGState();
    fillWithShadow(c, UIBezierPath(CGRect{-16, -1.5, 32, 3}), line, lineGlow, k);
    fillWithShadow(c, body, UIColor(0, 0, 0, 0.042), thumbDrop, k);
    innerShadow(c, body, thumbInner, k);
    c.restoreGState();
}
