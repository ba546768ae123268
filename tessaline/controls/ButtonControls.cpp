/*
 * Turns touches into value changes and background colours for the instrument's buttons. In
 * `ValueButton`, each touch that begins runs the virtual `step`, which by default flips the value,
 * sets the selection (and with it the colour from `look`) and then reports through the callback.
 * Classes derived from it plug in their own `look` or `step`. The radio and filter buttons derive
 * straight from `UIButton` and handle touches themselves, the filter button leaving its title to
 * the main queue.
 */
#include "tessaline/controls/ButtonControls.hpp"

#include <algorithm>

#include "platform/foundation/DispatchQueue.hpp"

namespace {
constexpr UIColor rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0, 1}; }
}  // namespace

void ValueButton::styleLayer(CGFloat cornerRadius, CGFloat borderWidth) {
    setClipsToBounds(true);
    layer()->setCornerRadius(cornerRadius);
    layer()->setBorderWidth(borderWidth);
}

// The colour follows `value_`, not `s`, so the value must be stored before this call:
// `setSelected(true)` while the value is 0 still paints the off colour.
void ValueButton::setSelected(bool s) {
    UIButton::setSelected(s);
    if (auto l = look()) {
        setBackgroundColor(value_ == 1 ? l->on : l->off);
        setNeedsDisplay();
    }
}

void ValueButton::touchesBegan(const UITouchSet& touches, UIEvent*) {
    for (std::size_t i = 0; i < touches.size(); ++i) step();
}

void ValueButton::step() {
    // Only exactly 1 counts as on, so 0 and 0.5 both step to 1.
    value_ = value_ == 1 ? 0 : 1;
    setSelected(value_ == 1);
    setNeedsDisplay();
    callback_(value_);
}

SynthUIButton::SynthUIButton(const NSCoder& coder) : ValueButton(coder) { styleLayer(4, 1); }
std::optional<ValueButton::Look> SynthUIButton::look() const { return Look{rgb(70, 70, 75), rgb(40, 40, 40)}; }

std::optional<ValueButton::Look> OscToggleButton::look() const { return Look{rgb(60, 60, 65), rgb(45, 45, 45)}; }

PresetUIButton::PresetUIButton(const NSCoder& coder) : SynthUIButton(coder) { layer()->setCornerRadius(6); }
std::optional<ValueButton::Look> PresetUIButton::look() const { return Look{rgb(70, 70, 75), rgb(34, 34, 34)}; }
// The value stays as it was and is reported again, so repeated touches at value 1 report 1 each
// time.
void PresetUIButton::step() {
    setNeedsDisplay();
    callback()(value());
}

NavButton::NavButton(const NSCoder& coder) : ValueButton(coder) { styleLayer(4, 1); }
std::optional<ValueButton::Look> NavButton::look() const { return Look{rgb(78, 78, 83), rgb(48, 48, 48)}; }

void TopNavButton::deselectAlternates() {
    if (!alternateButtons) return;
    for (const auto& weak : *alternateButtons)
        if (const auto b = weak.lock()) {
            // The value goes first because `setSelected` picks the colour from it. No callback
            // runs for the buttons cleared here.
            b->setValue(0);
            b->setSelected(false);
        }
}

void TopNavButton::step() {
    // Must come before the toggle: a button listed in its own group drops to 0 here and then
    // toggles back to 1, so touching the selected one keeps it selected.
    deselectAlternates();
    NavButton::step();
}

void RadioButton::awakeFromNib() {
    layer()->setCornerRadius(14);
    layer()->setBorderWidth(2);
    layer()->setBorderColor(rgb(17, 17, 17).cgColor());
    layer()->setMasksToBounds(true);
}

void RadioButton::setSelected(bool s) {
    UIButton::setSelected(s);
    value = s ? 1 : 0;
    setBackgroundColor(s ? rgb(78, 78, 83) : rgb(51, 51, 56));
    setNeedsDisplay();
}

void RadioButton::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    if (alternateButton) {
        for (const auto& weak : *alternateButton) {
            auto b = weak.lock();
            // Skipping itself keeps its own selection intact for the toggle below, so a second
            // touch turns it off.
            if (b && b.get() != this) b->setSelected(false);
        }
    }
    UIButton::touchesBegan(touches, event);
    setSelected(!isSelected());
    callback(value);
}

FilterToggleButton::FilterToggleButton(const NSCoder& coder) : UIButton(coder) {
    setClipsToBounds(true);
    layer()->setCornerRadius(2);
    layer()->setBorderWidth(1);
}

const char* FilterToggleButton::titleFor(double v) {
    if (v == 1) return "Filter: Layer 1 & 2";
    if (v == 2) return "Filter: Layer 1";
    if (v == 3) return "Filter: Layer 2";
    return "Filter: Bypass";
}

void FilterToggleButton::queueTitleRefresh() {
    // Needs a button owned by a `shared_ptr`. The weak pointer lets the button go away before the
    // queued block runs.
    std::weak_ptr<FilterToggleButton> weak = std::static_pointer_cast<FilterToggleButton>(shared_from_this());
    DispatchQueue::main().async([weak] {
        if (auto b = weak.lock()) b->setTitle(std::string(titleFor(b->value_)), UIControlState::normal);
    });
}

void FilterToggleButton::touchesBegan(const UITouchSet& touches, UIEvent*) {
    for (std::size_t i = 0; i < touches.size(); ++i) {
        value_ = std::clamp(value_ + 1, 0.0, 4.0);
        queueTitleRefresh();
        // 4 is only a passing state: from 3 the value reaches 4, wraps to 0, and the callback
        // receives 0.
        if (value_ == 4) {
            value_ = 0;
            queueTitleRefresh();
        }
        setNeedsDisplay();
        callback(value_);
    }
}

namespace {
void styleParameterButton(UIButton& b) {
    b.setClipsToBounds(true);
    b.layer()->setBorderWidth(1);
    b.layer()->setCornerRadius(2);
    b.layer()->setBorderColor(rgb(64, 91, 111).cgColor());
}
}  // namespace

ToggleSwitchTessaline::ToggleSwitchTessaline(const NSCoder& coder) : ValueButton(coder) { styleParameterButton(*this); }
std::optional<ValueButton::Look> ToggleSwitchTessaline::look() const {
    return Look{UIColor(0.6001167, 0.8212556, 0.9928775, 1), rgb(24, 24, 24)};
}

ParameterTextButton::ParameterTextButton(const NSCoder& coder) : UIButton(coder) { styleParameterButton(*this); }
