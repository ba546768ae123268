#pragma once
// The code-drawn horizontal slider: a flat track filled up to the position, a tab or round
// indicator, the name under the track on the left and the value on the right, or the value in a
// bubble while a finger is down. A touch sets the position (x − k) / (W − k), k being half the
// indicator plus half the border; the round indicator's width is the track height of the last
// draw. Begin, end and cancellation are reported by their own callbacks.
// Decided here: a view no wider than k gives position 0; one too low for the name's row gives a
// track height of 0.
#include <functional>

#include "brindle/ui/BRPropertyControl.hpp"
#include "platform/uikit/UIFont.hpp"

enum class BRSliderStyle { roundIndicator, tabIndicator };

class BRSlider : public BRPropertyControl {
public:
    BRSlider(std::string property, double value, ClosedRange<double> range, double taper, std::string format,
             UIColor color, CGRect frame, Callback callback);
    explicit BRSlider(CGRect frame);
    explicit BRSlider(const NSCoder& coder);
    static bool requiresConstraintBasedLayout() { return true; }

    std::optional<UIColor> bgColor;
    std::optional<UIColor> sliderBorderColor;
    std::optional<UIColor> indicatorBorderColor;
    UIColor color;
    std::optional<UIColor> textColor;
    double bubbleFontSize = 12;
    bool onlyIntegers = false;
    BRSliderStyle sliderStyle = BRSliderStyle::tabIndicator;
    double sliderBorderWidth = 3;
    bool showsValueBubble = false;
    double valueBubbleBorderWidth = 1;
    double sliderHeight = 0;
    std::function<void()> touchBeganCallback = [] {};
    std::function<void()> touchEndedCallback = [] {};
    std::function<void()> touchCancelledCallback = [] {};

    UIFont labelFont() const { return UIFont::systemFont(fontSize()); }
    UIFont valueFont() const { return UIFont::systemFont(fontSize()); }
    UIFont bubbleFont() const { return UIFont::systemFont(bubbleFontSize); }
    // The indicator's width for the current style and track height.
    double indicatorWidth() const { return sliderStyle == BRSliderStyle::tabIndicator ? 20 : sliderHeight; }

    void prepareForInterfaceBuilder() { setClipsToBounds(true); }
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;
    void draw(const CGRect& rect) override;
    void drawFlatSlider(double currentValue, double initialValue, const std::string& propertyName,
                        const std::string& currentValueText);
};
