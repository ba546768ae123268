/*
 * Steps a value by 1 when a touch begins on minusPath or plusPath, notes the side in valuePressed
 * for drawing, and reports through callback. TempoStepper adds dragging: touchesBegan stores the
 * starting point, touchesMoved turns movement into knobValue, and setValue brings tempo_, range
 * and knobValue into line.
 */
#include "tessaline/controls/Stepper.hpp"

#include <algorithm>
#include <cmath>

#include "tessaline/controls/StepperStyleKits.hpp"

Stepper::Stepper(CGRect frame) : UIView(frame) { setContentMode(UIViewContentMode::redraw); }

Stepper::Stepper(const NSCoder& coder) : UIView(coder), fromArchive_(true) {}

void Stepper::awakeFromNib() {
    if (!fromArchive_) return;
    setUserInteractionEnabled(true);
    setContentMode(UIViewContentMode::redraw);
}

void Stepper::prepareForInterfaceBuilder() {
    setContentMode(UIViewContentMode::scaleAspectFit);
    setClipsToBounds(true);
}

void Stepper::setValue(double v) {
    value_ = v;
    setNeedsDisplay();
}

std::string Stepper::integerText() const {
    const double t = std::trunc(value());
    // Casting NaN, infinity or a number too big for long long is undefined, so those show as "0".
    // Truncation goes toward zero: 119.6 reads "119".
    if (!std::isfinite(t) || std::fabs(t) > 9e15) return "0";
    return std::to_string(static_cast<long long>(t));
}

void Stepper::draw(const CGRect&) {
    StepperStyleKit::drawStepper({0, 0, bounds().width(), bounds().height()}, ResizingBehavior::fitInFrame,
                                 valuePressed, integerText());
}

void Stepper::touchesBegan(const UITouchSet& touches, UIEvent*) {
    auto touch = touches.first();
    if (!touch) return;
    const CGPoint p = touch->location(this);
    if (minusPath.contains(p) && minValue < value()) {
        setValue(value() - 1);
        valuePressed = 1;
    }
    if (plusPath.contains(p) && value() < maxValue) {
        setValue(value() + 1);
        valuePressed = 2;
    }
    // Runs for a touch anywhere in the view, even when the value did not change.
    callback(value());
    setNeedsDisplay();
}

void Stepper::touchesEnded(const UITouchSet& touches, UIEvent*) {
    for (std::size_t i = 0; i < touches.size(); ++i) {
        valuePressed = 0;
        setNeedsDisplay();
    }
}

void ChannelStepper::draw(const CGRect&) {
    StepperStyleKit::drawStepper({0, 0, 109, 37}, ResizingBehavior::fitInFrame, valuePressed,
                                 value() == 0 ? "∞" : integerText());
}

void TempoStepper::awakeFromNib() {
    if (!fromArchive_) return;
    Stepper::awakeFromNib();
    minusPath = UIBezierPath::roundedRect({3.5, 38.5, 35, 32}, 1);
    plusPath = UIBezierPath::roundedRect({43.5, 38.5, 35, 32}, 1);
    maxValue = 360;
    minValue = 60;
    range = {60, 360};
    tempo_ = 120;  // stored directly: the drag position stays 0.5
    text = "120.0";
}

void TempoStepper::setValue(double v) {
    // std::clamp needs its low bound not above its high one, hence the max while the two limits
    // are out of order. 128.6 is stored as 129.
    tempo_ = std::clamp(std::round(v), minValue, std::max(minValue, maxValue));
    range = {minValue, maxValue};
    // Taken from the unrounded v, so slow drags add up: 120.3 is stored as 120, but the position
    // keeps the 0.3.
    knobValue = CGFloat(normalized(v, range, taper));
    setNeedsDisplay();
}

void TempoStepper::applyDrag(CGPoint p) {
    // Moving right or up raises the tempo; y grows downward, so its change is subtracted.
    knobValue += (p.x - lastX) * knobSensitivity;
    knobValue -= (p.y - lastY) * knobSensitivity;
    knobValue = std::clamp<CGFloat>(knobValue, 0, 1);
    setNeedsDisplay();
    setValue(denormalized(knobValue, range, taper));
    callback(value());
    lastX = p.x;
    lastY = p.y;
}

void TempoStepper::touchesBegan(const UITouchSet& touches, UIEvent*) {
    auto touch = touches.first();
    if (!touch) return;
    const CGPoint p = touch->location(this);
    if (minusPath.contains(p) && value() > minValue) {
        setValue(value() - 1);
        valuePressed = 1;
    }
    if (plusPath.contains(p) && value() < maxValue) {
        setValue(value() + 1);
        valuePressed = 2;
    }
    if (tempoPath.contains(p)) {
        lastX = p.x;
        lastY = p.y;
    }
    callback(value());
    setNeedsDisplay();
}

void TempoStepper::touchesMoved(const UITouchSet& touches, UIEvent*) {
    // A touch that stepped the value must not also drag it, so moves are ignored until
    // valuePressed is 0 again.
    if (valuePressed != 0) return;
    for (const auto& t : touches) applyDrag(t->location(this));
}

void TempoStepper::draw(const CGRect&) {
    TempoStyleKit::drawTempoStepper({0, 0, 82, 77}, ResizingBehavior::fitInFrame, valuePressed,
                                    integerText() + " bpm");
}
