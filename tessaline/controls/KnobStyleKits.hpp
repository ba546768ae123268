#pragma once
// The knob drawing kits: the flat knob of the panes (a dark disc with a glowing bar) and a shaded
// knob built from gradients that no control draws with. The bar turns 240 + 240 · knobValue
// degrees clockwise from straight up; nothing is clamped.
#include "tessaline/controls/DrawingKit.hpp"

class FlatKnobStyleKit {
public:
    static constexpr CGSize canvas{130, 132};
    static void drawFlatKnob(const CGRect& frame, ResizingBehavior resizing, CGFloat knobValue);
};

class KnobStyleKit2 {
public:
    static constexpr CGSize canvas{124, 124};
    static void drawFMKnob(const CGRect& frame, ResizingBehavior resizing, CGFloat knobValue);
};

// The indicator's turn in radians.
inline CGFloat knobIndicatorAngle(CGFloat knobValue) { return (240 + 240 * knobValue) * M_PI / 180; }
