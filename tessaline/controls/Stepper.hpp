#pragma once
// A whole number between a minus and a plus box, one step per tap (`Stepper`); the MIDI-channel
// variant that shows 0 as "∞" (`ChannelStepper`); and the tempo variant that can also be dragged
// like a knob (`TempoStepper`, 60…360 from an archive). The hit areas are fixed boxes of the
// design at the view's origin.
#include <string>

#include "brindle/internals/BRHelpers.hpp"
#include "platform/uikit/UIBezierPath.hpp"
#include "tessaline/controls/ControlProtocols.hpp"

class Stepper : public UIView {
public:
    explicit Stepper(CGRect frame = {});
    explicit Stepper(const NSCoder& coder);
    void awakeFromNib() override;

    ValueCallback callback = [](double) {};
    UIBezierPath minusPath = UIBezierPath::roundedRect({0.5, 2, 35, 32}, 1);
    UIBezierPath plusPath = UIBezierPath::roundedRect({70.5, 2, 35, 32}, 1);
    double minValue = 0;
    double maxValue = 4;
    virtual double value() const { return value_; }
    virtual void setValue(double v);
    CGFloat valuePressed = 0;
    std::string text = "0";

    void draw(const CGRect& rect) override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet&, UIEvent*) override {}
    void touchesCancelled(const UITouchSet&, UIEvent*) override {}
    void prepareForInterfaceBuilder();

protected:
    // The integer part, truncated toward zero, in decimal.
    std::string integerText() const;
    bool fromArchive_ = false;

private:
    double value_ = 0;
};

class ChannelStepper : public Stepper {
public:
    using Stepper::Stepper;
    void draw(const CGRect& rect) override;
};

class TempoStepper : public Stepper {
public:
    explicit TempoStepper(CGRect frame = {}) : Stepper(frame) {}
    explicit TempoStepper(const NSCoder& coder) : Stepper(coder) {}
    void awakeFromNib() override;

    UIBezierPath tempoPath = UIBezierPath::roundedRect({3.5, 0.5, 75, 32}, 1);
    CGFloat knobSensitivity = 0.005;
    CGFloat lastX = 0, lastY = 0;
    double taper = 1;
    ClosedRange<double> range{0, 1};
    CGFloat knobValue = 0.5;

    double value() const override { return tempo_; }
    void setValue(double v) override;
    virtual void applyDrag(CGPoint location);

    void draw(const CGRect& rect) override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;

private:
    double tempo_ = 0;
};
