#pragma once
// The code-drawn rotary control: a polygon (optionally curved sides) or round knob with a
// pointer, a ring of dots lit up to the position, the name below and, while a finger is down, a
// bubble with the value near the finger. The knob's centre is (r + 30, r + 30) for the radius r
// of min(W, H) − 60 over two; the drawing sweeps 270°, touches map over 210°.
// Decided here: fewer than 2 indicator points draw one dot at position 0 (for 1) or none (for 0
// or less); a touch position is clamped into 0…1 before a taper other than 1 maps it.
#include "brindle/ui/BRPropertyControl.hpp"
#include "platform/uikit/UIBezierPath.hpp"

struct BRRotaryKnobStyle {
    enum class Kind { polygon, round };
    Kind kind = Kind::polygon;
    int numberOfSides = 9;
    double curvature = 0;
    static BRRotaryKnobStyle polygon(int numberOfSides, double curvature) { return {Kind::polygon, numberOfSides, curvature}; }
    static BRRotaryKnobStyle round() { return {Kind::round, 0, 0}; }
};

class BRRotaryKnob : public BRPropertyControl {
public:
    BRRotaryKnob(std::string property, double value, ClosedRange<double> range, double taper, std::string format,
                 UIColor color, CGRect frame, Callback callback);
    explicit BRRotaryKnob(const NSCoder& coder);

    std::optional<UIColor> bgColor;
    std::optional<UIColor> knobBorderColor;
    std::optional<UIColor> indicatorColor;
    UIColor knobColor;
    std::optional<UIColor> textColor;
    double bubbleFontSize = 12;
    std::optional<UIColor> bubbleTextColor;
    BRRotaryKnobStyle knobStyle;
    double knobBorderWidth = 8;
    double valueBubbleBorderWidth = 1;
    int numberOfIndicatorPoints = 11;
    CGPoint knobCenter;

    UIColor indicatorColorForTheme() const;
    UIColor knobBorderColorForTheme() const;
    UIColor textColorForTheme() const;

    void prepareForInterfaceBuilder() { setClipsToBounds(true); }
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void draw(const CGRect& rect) override;
    void drawKnob(double currentValue, double initialValue, const std::string& propertyName,
                  const std::string& currentValueText);

    // The knob's outline for n sides in `rect`, from `start` at `startAngle`.
    static UIBezierPath polygonPath(int sides, const CGRect& rect, double curvature, CGPoint start, double startAngle);
    // The screen angle of a position: 0 down-left (135°), 0.5 up, 1 down-right.
    static double angle(double position);
};
