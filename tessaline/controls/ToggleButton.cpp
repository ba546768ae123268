/*
 * Draws the toggles through their style kits and turns touches into value changes and callbacks. A
 * began touch reaches the virtual step(), which by default flips the value, asks for a redraw and
 * reports the new value; TopUIButton replaces that step, while ArpButton has its own loop.
 */
#include "tessaline/controls/ToggleButton.hpp"

#include "tessaline/controls/ToggleStyleKits.hpp"

ToggleButton::ToggleButton(CGRect frame) : UIView(frame) { setContentMode(UIViewContentMode::redraw); }

// The archive route leaves interaction and content mode to awakeFromNib, which does nothing for a
// button built from a frame.
ToggleButton::ToggleButton(const NSCoder& coder) : UIView(coder), fromArchive_(true) {}

void ToggleButton::awakeFromNib() {
    if (!fromArchive_) return;
    setUserInteractionEnabled(true);
    setContentMode(UIViewContentMode::redraw);
}

void ToggleButton::prepareForInterfaceBuilder() {
    setContentMode(UIViewContentMode::scaleAspectFit);
    setClipsToBounds(true);
}

void ToggleButton::draw(const CGRect&) {
    FlatToggleStyleKit::drawRoundButton({0, 0, bounds().width(), bounds().height()}, ResizingBehavior::fitInFrame,
                                        value_ == 1, offColor);
}

void ToggleButton::touchesBegan(const UITouchSet& touches, UIEvent*) {
    // Two fingers landing in one event step twice: the value ends where it began, after two
    // callbacks.
    for (std::size_t i = 0; i < touches.size(); ++i) step();
}

void ToggleButton::step() {
    // Anything but exactly 1 becomes 1, so 0.5 steps to 1 and then to 0.
    value_ = value_ == 1 ? 0 : 1;
    setNeedsDisplay();
    // Called last, so a callback reading value() sees the new state.
    callback_(value_);
}

void LedButton::draw(const CGRect&) {
    LedToggleStyleKit::drawLedButton({0, 0, 33, 24}, ResizingBehavior::fitInFrame, value() == 1, offColor);
}

void TopUIButton::draw(const CGRect&) {
    TopUIButtonStyleKit::drawUIButton({0, 0, bounds().width(), bounds().height()}, ResizingBehavior::fitInFrame,
                                      value() == 1, buttonText_, CGFloat(textSize_), UIColor(0.341, 0.349, 0.345, 1));
}

void TopUIButton::step() {
    setNeedsDisplay();
    // Reports the current value unchanged. Drawing comes later, so a value the callback sets is
    // the one shown.
    callback()(value());
}

void ArpButton::draw(const CGRect&) {
    ArpButtonStyleKit::drawArpButton({0, 0, 35, 25}, ResizingBehavior::fitInFrame, value_ > 0);
}

void ArpButton::touchesBegan(const UITouchSet& touches, UIEvent*) {
    for (std::size_t i = 0; i < touches.size(); ++i) {
        // Read as (1 - value_) > 0: 0.4 gives 1, while 1 or more gives 0.
        value_ = 1 - value_ > 0 ? 1 : 0;
        setNeedsDisplay();
        callback(value_);
    }
}
