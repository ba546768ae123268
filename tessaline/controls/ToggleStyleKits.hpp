#pragma once
// The two-state and few-state button kits: the sliding switch, the flat disc, the LED, a grey
// disc with an orange bar (drawn by no control), the arpeggiator key, the three-way direction
// boxes and the top-bar text button.
#include <string>

#include "tessaline/controls/DrawingKit.hpp"

class ToggleSwitchStyleKit {
public:
    static constexpr CGSize canvas{60, 31};
    static void drawToggleSwitch(const CGRect& frame, ResizingBehavior resizing, bool isToggled);
};

class FlatToggleStyleKit {
public:
    static constexpr CGSize canvas{35, 35};
    static void drawRoundButton(const CGRect& frame, ResizingBehavior resizing, bool isToggled, const UIColor& offColor);
};

class LedToggleStyleKit {
public:
    static constexpr CGSize canvas{33, 24};
    static void drawLedButton(const CGRect& frame, ResizingBehavior resizing, bool isToggled, const UIColor& offColor);
};

class ButtonStyleKit {
public:
    static constexpr CGSize canvas{34, 34};
    static void drawRoundButton(const CGRect& frame, ResizingBehavior resizing, bool isToggled);
};

class ArpButtonStyleKit {
public:
    static constexpr CGSize canvas{35, 25};
    static void drawArpButton(const CGRect& frame, ResizingBehavior resizing, bool isToggled);
};

class ArpDirectionStyleKit {
public:
    static constexpr CGSize canvas{109, 37};
    static void drawArpDirectionButton(const CGRect& frame, ResizingBehavior resizing, CGFloat directionSelected);
};

class TopUIButtonStyleKit {
public:
    static constexpr CGSize canvas{70, 34};
    static void drawUIButton(const CGRect& frame, ResizingBehavior resizing, bool isOn, const std::string& text,
                             CGFloat textSize, const UIColor& onColor);
};
