#pragma once
// The base view of the knob and the slider: one named value inside a range, its 0…1 position
// under a taper, optional allowed values, the display format and the callback that reports
// touch changes. Assigning `value` clamps it into the range, then snaps it to the nearest
// allowed value (which may lie outside the range), then recomputes the position; the designated
// constructor stores its value as given.
#include <functional>
#include <string>
#include <vector>

#include "brindle/internals/BRHelpers.hpp"
#include "platform/uikit/UIView.hpp"

// The text of `value` under a printf format taking one double. A format with any other
// conversion (or more than one) is refused: it logs and "%0.3f" is used instead.
std::string BRFormatValue(const std::string& format, double value);

class BRPropertyControl : public UIView {
public:
    using Callback = std::function<void(double)>;

    BRPropertyControl(std::string property, double value, ClosedRange<double> range, double taper,
                      std::string format, CGRect frame, Callback callback);
    explicit BRPropertyControl(CGRect frame);
    explicit BRPropertyControl(const NSCoder& coder);

    double initialValue() const { return initialValue_; }
    void setInitialValue(double v) { initialValue_ = v; }
    double value() const { return value_; }
    void setValue(double v);
    double val() const { return val_; }
    void setVal(double v);
    ClosedRange<double> range() const { return range_; }
    void setRange(ClosedRange<double> r);
    double taper() const { return taper_; }
    void setTaper(double t) { taper_ = t; }
    const std::string& property() const { return property_; }
    void setProperty(std::string p) { property_ = std::move(p); }
    const std::string& format() const { return format_; }
    void setFormat(std::string f) { format_ = std::move(f); }
    double fontSize() const { return fontSize_; }
    void setFontSize(double s) { fontSize_ = s; }
    const Callback& callback() const { return callback_; }
    void setCallback(Callback c) { callback_ = std::move(c); }
    const std::vector<double>& discreteValues() const { return discreteValues_; }
    void setDiscreteValues(std::vector<double> v) { discreteValues_ = std::move(v); }
    bool isDragging() const { return isDragging_; }
    void setIsDragging(bool d) { isDragging_ = d; }
    CGPoint lastTouch() const { return lastTouch_; }
    void setLastTouch(CGPoint p) { lastTouch_ = p; }

    // A random value of the range through the value rule; does not call `callback`.
    double randomize();
    // The text `format` makes of `value`.
    std::string valueText() const { return BRFormatValue(format_, value_); }

    // Each notch (up or right) moves the value by 1 % of the range and reports it as a drag does.
    void scrollWheel(CGFloat dx, CGFloat dy) override;
    void prepareForInterfaceBuilder() {}
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;

protected:
    // Assigns `value` from a 0…1 position through the taper (the value rule then runs).
    void setValueFromPosition(double position);

private:
    double initialValue_ = 0;
    double value_ = 0;
    double val_ = 0;
    ClosedRange<double> range_{0, 1};
    double taper_ = 1;
    std::string property_ = "Property";
    std::string format_ = "%0.3f";
    double fontSize_ = 20;
    Callback callback_ = [](double) {};
    std::vector<double> discreteValues_;
    bool isDragging_ = false;
    CGPoint lastTouch_;
};
