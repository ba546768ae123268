#pragma once
// The rotary control every knob of the instrument derives from: a position 0…1 (`knobValue`)
// mapped into `range` through `taper`, moved by drags and the wheel, reported through the
// callback, and sent back to `presetKnobValue` by a double tap. It draws nothing itself.
// Decided here: a wheel notch acts as a 2-point vertical drag (away from the user raises it).
#include "brindle/internals/BRHelpers.hpp"
#include "tessaline/controls/ControlProtocols.hpp"

class Knob : public UIView, public BRPelorusControl {
public:
    explicit Knob(CGRect frame = {});
    explicit Knob(const NSCoder& coder);
    void awakeFromNib() override;

    bool onlyIntegers = false;
    std::shared_ptr<UIView> lfoIndicator = std::make_shared<UIView>();
    double taper = 1;
    CGFloat originKnobValue = 0;
    CGFloat presetKnobValue = 0;
    std::uint8_t assignedLFOs = 0;
    ClosedRange<double> range{0, 1};
    CGFloat knobFill = 0;
    CGFloat knobSensitivity = 0.005;
    CGFloat lastX = 0, lastY = 0;

    double value() const override { return value_; }
    void setValue(double v) override;
    CGFloat knobValue() const { return knobValue_; }
    void setKnobValue(CGFloat p);
    const ValueCallback& callback() const override { return callback_; }
    void setCallback(ValueCallback c) override { callback_ = std::move(c); }

    virtual void applyDrag(CGPoint location);
    void jumpToKnobValue(CGFloat p);
    void doubleTapped() { jumpToKnobValue(presetKnobValue); }
    virtual void setUpLFOIndicator();

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet&, UIEvent*) override {}
    void touchesCancelled(const UITouchSet&, UIEvent*) override {}
    void scrollWheel(CGFloat dx, CGFloat dy) override;
    void draw(const CGRect&) override {}
    void prepareForInterfaceBuilder();

protected:
    double valueOf(CGFloat position) const { return denormalized(position, range, taper); }

private:
    void setUp();
    ValueCallback callback_ = [](double) {};
    double value_ = 0;
    CGFloat knobValue_ = 0;
    bool fromArchive_ = false;
};
