/*
 * Turns drags, wheel steps and double taps into a position and a value, and reports the value
 * through the callback. The two are kept in step by setKnobValue, which derives the value from the
 * position, and setValue, which goes the other way. Neither setter calls the callback; applyDrag
 * and jumpToKnobValue do, once the new value is stored.
 */
#include "tessaline/controls/Knob.hpp"

#include <algorithm>
#include <cmath>

#include "platform/uikit/UIGestureRecognizer.hpp"

Knob::Knob(CGRect frame) : UIView(frame) { setUp(); }

Knob::Knob(const NSCoder& coder) : UIView(coder), fromArchive_(true) { setUp(); }

void Knob::setUp() { setContentMode(UIViewContentMode::redraw); }

void Knob::awakeFromNib() {
    if (!fromArchive_) return;
    setUserInteractionEnabled(true);
    setContentMode(UIViewContentMode::redraw);
    setUpLFOIndicator();
    auto tap = std::make_shared<UITapGestureRecognizer>();
    tap->setNumberOfTapsRequired(2);
    // The knob owns the recognizer, so a shared pointer in its closure would keep the knob alive
    // for good; the weak one is checked before the knob is used.
    std::weak_ptr<UIView> weak = std::static_pointer_cast<UIView>(shared_from_this());
    tap->addTarget([this, weak](UIGestureRecognizer& g) {
        if (g.state() == UIGestureRecognizerState::ended && weak.lock()) doubleTapped();
    });
    // The double tap must not hold back single touches: the knob still turns under one finger.
    tap->setCancelsTouchesInView(false);
    addGestureRecognizer(tap);
}

void Knob::prepareForInterfaceBuilder() {
    setContentMode(UIViewContentMode::scaleAspectFit);
    setClipsToBounds(true);
}

void Knob::setKnobValue(CGFloat p) {
    knobValue_ = p;
    value_ = valueOf(p);
    setNeedsDisplay();
}

void Knob::setValue(double v) {
    setKnobValue(CGFloat(normalized(v, range, taper)));
    double stored = clamp(v, range);
    if (onlyIntegers) stored = std::round(stored);  // halves away from zero
    // This replaces the value setKnobValue has just derived. With onlyIntegers, 2.5 is stored as 3
    // while the position stays where 2.5 put it.
    value_ = stored;
    setNeedsDisplay();
}

void Knob::applyDrag(CGPoint p) {
    setKnobValue(knobValue_ + (p.x - lastX) * knobSensitivity);
    setKnobValue(knobValue_ - (p.y - lastY) * knobSensitivity);
    // Both axes are added before limiting: at sensitivity 0.005, 20 points right and 20 up raise
    // the position by 0.2.
    setKnobValue(std::clamp<CGFloat>(knobValue_, 0, 1));
    // Going through setValue applies the range and the integer rounding before the callback sees
    // the value.
    setValue(valueOf(knobValue_));
    originKnobValue = knobValue_;
    callback_(value_);
    lastX = p.x;
    lastY = p.y;
}

void Knob::jumpToKnobValue(CGFloat p) {
    setKnobValue(p);
    originKnobValue = knobValue_;
    callback_(value_);
    setNeedsDisplay();
}

void Knob::setUpLFOIndicator() {
    const CGFloat w = bounds().width(), h = bounds().height();
    lfoIndicator = std::make_shared<UIView>(CGRect{2, 2, w - 2, h - 2});
    lfoIndicator->setBackgroundColor(UIColor(0.0834148, 0.0834178, 0.0834162, 0));
    lfoIndicator->layer()->setBorderColor(CGColor(38 / 255.0, 96 / 255.0, 124 / 255.0, 1));
    lfoIndicator->layer()->setBorderWidth(3);
    // Half the width as radius makes a square indicator a circle.
    lfoIndicator->layer()->setCornerRadius((w - 2) * 0.5);
    lfoIndicator->setHidden(true);
    addSubview(lfoIndicator);
}

void Knob::touchesBegan(const UITouchSet& touches, UIEvent*) {
    for (const auto& t : touches) {
        CGPoint p = t->location(this);
        lastX = p.x;
        lastY = p.y;
    }
}

void Knob::touchesMoved(const UITouchSet& touches, UIEvent*) {
    for (const auto& t : touches) applyDrag(t->location(this));
}

void Knob::scrollWheel(CGFloat, CGFloat dy) {
    if (dy == 0) return;
    // One step of dy = 1 acts as a drag 2 points up, raising the position by 0.01 at the default
    // sensitivity.
    applyDrag({lastX, lastY - 2 * dy});
}
