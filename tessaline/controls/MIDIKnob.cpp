/*
 * Adds selection for MIDI learn on top of Knob. In learn mode a touch first gets Knob's own
 * handling, then flips isActive_; the border is repainted, and a selection posts MIDIKnobTouched
 * before midiLearnCallback runs.
 */
#include "tessaline/controls/MIDIKnob.hpp"

#include "tessaline/audio/LocalNotificationCenter.hpp"

namespace {
const CGColor kUnselectedBorder{62 / 255.0, 62 / 255.0, 67 / 255.0, 1};
const CGColor kSelectedBorder{116 / 255.0, 159 / 255.0, 185 / 255.0, 1};
}  // namespace

void MIDIKnob::setIsActive(bool a) {
    isActive_ = a;
    refreshHotspotBorder();
}

void MIDIKnob::refreshHotspotBorder() {
    hotspotView->layer()->setBorderColor(isActive_ ? kSelectedBorder : kUnselectedBorder);
    hotspotView->layer()->setBorderWidth(isActive_ ? 3 : 2);
    // This posts on each repaint while selected, not just on a change, so calling it merely to
    // refresh the look also notifies observers.
    if (isActive_) LocalNotificationCenter::shared().center.post(MIDIKnobTouched);
}

void MIDIKnob::addHotspot() {
    // Each call makes a new view, and styling set on an earlier one is not carried over.
    hotspotView = std::make_shared<UIView>(CGRect{0, 0, bounds().width(), bounds().height()});
    hotspotView->setBackgroundColor(UIColor(222 / 255.0, 232 / 255.0, 234 / 255.0, midiCC_ == 255 ? 0.19770026 : 0.5));
    hotspotView->layer()->setBorderColor(kUnselectedBorder);
    hotspotView->layer()->setBorderWidth(2);
    hotspotView->layer()->setCornerRadius(10);
    // The overlay takes no touches: they reach the knob beneath.
    hotspotView->setUserInteractionEnabled(false);
    addSubview(hotspotView);
    hasHotSpot = true;
}

void MIDIKnob::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    Knob::touchesBegan(touches, event);
    if (!midiLearnMode_) return;
    setIsActive(!isActive_);
    if (isActive_) midiLearnCallback();
}
