#pragma once
// The value-entry drawing kits: the horizontal stepper (minus box, text, plus box), the tempo
// stepper (a display above a down and an up box) and the vertical slider (ticks, track, thumb).
// A box is pressed only when `valuePressed` equals its number exactly.
#include <string>

#include "tessaline/controls/DrawingKit.hpp"

class StepperStyleKit {
public:
    static constexpr CGSize canvas{109, 37};
    static void drawStepper(const CGRect& frame, ResizingBehavior resizing, CGFloat valuePressed, const std::string& text);
};

class TempoStyleKit {
public:
    static constexpr CGSize canvas{82, 77};
    static void drawTempoStepper(const CGRect& frame, ResizingBehavior resizing, CGFloat valuePressed,
                                 const std::string& text);
};

class SliderStyleKit {
public:
    static constexpr CGSize canvas{42, 160};
    static void drawVerticalSlider(const CGRect& frame, ResizingBehavior resizing, CGFloat sliderY, CGFloat minY,
                                   CGFloat maxY);
    // The thumb's top: sliderY within minY…maxY; below minY gives minY, anything else (NaN too) maxY.
    static CGFloat thumbY(CGFloat sliderY, CGFloat minY, CGFloat maxY);
};
