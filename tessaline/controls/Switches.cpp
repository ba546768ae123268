/*
 * Turns touches into new values for small self-drawn controls. In the SteppedView family a began
 * touch goes to step, which stores the new value, asks for a redraw and then reports, so a
 * callback that reads the control finds the new state. The slider runs through UIControl's
 * tracking calls instead: a drag counts only if it began on the knob, and the value is clamped
 * before the callback runs.
 */
#include "tessaline/controls/Switches.hpp"

#include "brindle/internals/BRHelpers.hpp"
#include "tessaline/controls/PickerStyleKits.hpp"
#include "tessaline/controls/StepperStyleKits.hpp"
#include "tessaline/controls/ToggleStyleKits.hpp"

namespace {
constexpr UIColor rgb(int r, int g, int b, CGFloat a = 1) { return {r / 255.0, g / 255.0, b / 255.0, a}; }
}  // namespace

// Two fingers landing together make two steps: a ToggleSwitch flips twice, reports twice and ends
// as it began.
void SteppedView::touchesBegan(const UITouchSet& touches, UIEvent*) {
    for (const auto& t : touches) step(t->location(this));
}

void ToggleSwitch::step(CGPoint) {
    isOn = !isOn;
    setNeedsDisplay();
    callback(isOn ? 1 : 0);
}

void ToggleSwitch::draw(const CGRect&) {
    ToggleSwitchStyleKit::drawToggleSwitch({0, 0, 60, 31}, ResizingBehavior::fitInFrame, isOn);
}

ControlFrame::ControlFrame(const NSCoder& coder) : UIView(coder) {
    layer()->setBorderWidth(0);
    layer()->setCornerRadius(5);
    layer()->setBorderColor(rgb(34, 34, 34, 0.1048360).cgColor());
    setBackgroundColor(rgb(62, 62, 67, 0));
}

void LFOWavePicker::step(CGPoint p) {
    const CGFloat w = bounds().width();
    // Four equal columns; a touch on a boundary belongs to the column on its right. At width 200,
    // x 49 gives 0 and x 50 gives 1; whatever fits no earlier test, a negative x too, gives 3.
    if (p.x >= 0 && p.x < 0.25 * w) value_ = 0;
    else if (p.x >= 0.25 * w && p.x < 0.5 * w) value_ = 1;
    else if (p.x >= 0.5 * w && p.x < 0.75 * w) value_ = 2;
    else value_ = 3;
    setNeedsDisplay();
    SteppedView::callback(value_);
}

void LFOWavePicker::draw(const CGRect&) {
    LFOPickerStyleKit::drawLFOWaveformPicker({0, 0, bounds().width(), bounds().height()}, CGFloat(value_ / 3));
}

FilterWavePicker::FilterWavePicker(CGRect frame) : SteppedView(frame) { setContentMode(UIViewContentMode::redraw); }
FilterWavePicker::FilterWavePicker(const NSCoder& coder) : SteppedView(coder) {}

void FilterWavePicker::awakeFromNib() {
    setUserInteractionEnabled(true);
    setContentMode(UIViewContentMode::redraw);
}

// Tapping the chosen band again clears the choice. At height 100 a tap at y 40 turns value 1 into
// 2, and a second one turns 2 into 0.
void FilterWavePicker::step(CGPoint p) {
    const CGFloat h = bounds().height();
    if (p.y >= 0 && p.y < 0.33 * h) value = value == 1 ? 0 : 1;
    else if (p.y >= 0.33 * h && p.y < 0.66 * h) value = value == 2 ? 0 : 2;
    else if (p.y >= 0.67 * h && p.y < 0.99 * h) value = value == 3 ? 0 : 3;
    else value = 0;
    setNeedsDisplay();
    callback(value);
}

void FilterWavePicker::draw(const CGRect&) {
    FilterPickerStyleKit::drawFilterIcons({0, 0, bounds().width(), bounds().height()}, ResizingBehavior::fitInFrame,
                                          CGFloat(value));
}

void ArpDirectionButton::step(CGPoint p) {
    if (p.x >= 0 && p.x < width) value = 0;
    else if (p.x >= width && p.x <= 2 * width) value = 1;
    else value = 2;
    setNeedsDisplay();
    callback(value);
}

void ArpDirectionButton::draw(const CGRect&) {
    ArpDirectionStyleKit::drawArpDirectionButton({0, 0, 109, 37}, ResizingBehavior::fitInFrame, CGFloat(value));
}

SequencerNoteButton::SequencerNoteButton(const NSCoder& coder) : UILabel(coder) {
    setClipsToBounds(true);
    layer()->setCornerRadius(2);
    layer()->setBorderWidth(1);
    layer()->setBorderColor(rgb(24, 24, 24).cgColor());
}

void SequencerNoteButton::touchesBegan(const UITouchSet& touches, UIEvent*) {
    for (std::size_t i = 0; i < touches.size(); ++i) {
        if (value_ > 0) {
            value_ = 0;
            setBackgroundColor(rgb(55, 55, 60));
        } else {
            value_ = 1;
            setBackgroundColor(rgb(95, 95, 100));
        }
        setNeedsDisplay();
        callback(value_);
    }
}

VerticalSlider::VerticalSlider(CGRect frame) : UIControl(frame) { setContentMode(UIViewContentMode::redraw); }
VerticalSlider::VerticalSlider(const NSCoder& coder) : UIControl(coder), fromArchive_(true) {
    setUserInteractionEnabled(true);
    setContentMode(UIViewContentMode::redraw);
}

void VerticalSlider::awakeFromNib() {
    knobRect = CGRect{0, sliderY, knobSize.width, knobSize.height};
    barLength = bounds().height() - 40;
}

// The thumb's place follows currentValue, so that has to be set before the call. Height 160,
// barLength 120, a currentValue of 0.5 out of 1 and a 28-point knob give 160 - 20 - 60 - 14 = 66,
// a thumb centred at 80.
void VerticalSlider::setSliderValue(CGFloat v) {
    sliderValue_ = v;
    sliderY = bounds().height() - 20 - currentValue * barLength / maxValue - knobSize.height / 2;
}

bool VerticalSlider::beginTracking(UITouch& touch, UIEvent*) {
    // Tracking goes on even when the touch missed the knob; continueTracking then does nothing
    // because isSliding is still false.
    if (knobRect && knobRect->contains(touch.location(this))) isSliding = true;
    return true;
}

void VerticalSlider::updateValue() {
    if (currentValue < minValue) currentValue = minValue;
    if (currentValue > maxValue) currentValue = maxValue;
    setSliderValue((currentValue - minValue) / (maxValue - minValue));
    knobRect = CGRect{0, sliderY, knobSize.width, knobSize.height};
    barLength = bounds().height() - 40;
}

bool VerticalSlider::continueTracking(UITouch& touch, UIEvent*) {
    if (!isSliding) return true;
    const CGFloat y = touch.location(this).y;
    // The inverse of the thumb formula, so the thumb's centre jumps to the finger. At height 160,
    // barLength 120 and a maximum of 1, y 80 gives 0.5; y 0 gives 1.17, which updateValue cuts to
    // 1 before the callback.
    currentValue = (bounds().height() - 20 - y) * maxValue / barLength;
    updateValue();
    callback(denormalized(currentValue, -12, 12, 1));
    setNeedsDisplay();
    return true;
}

void VerticalSlider::endTracking(UITouch*, UIEvent*) { isSliding = false; }

void VerticalSlider::draw(const CGRect&) {
    SliderStyleKit::drawVerticalSlider({0, 0, 42, 160}, ResizingBehavior::fitInFrame, sliderY, 0, 132);
}
