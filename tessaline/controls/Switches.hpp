/*
 * Declares touch controls that own their value and hand changes made by touch to a callback;
 * setting a value from code does not run it. Where SteppedView is the base, it receives the
 * touches and the subclass supplies step and draw. The sequencer cell is a UILabel with its own
 * touch loop, and the slider is driven by UIControl's begin, continue and end calls.
 */
#pragma once
// The remaining self-drawn controls: an on/off switch, the LFO and filter pickers, the three-way
// arpeggiator direction, a sequencer step cell, a vertical slider reporting −12…12, and a
// decorative frame. Each began touch is one step, reported through the callback.
#include <optional>

#include "platform/uikit/UIControl.hpp"
#include "platform/uikit/UILabel.hpp"
#include "tessaline/controls/ControlProtocols.hpp"

// Runs `step` once for every touch of a began set.
class SteppedView : public UIView {
public:
    using UIView::UIView;
    ValueCallback callback = [](double) {};
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    // The empty overrides keep these phases here; UIKit's defaults would pass them up the
    // responder chain.
    void touchesMoved(const UITouchSet&, UIEvent*) override {}
    void touchesEnded(const UITouchSet&, UIEvent*) override {}
    void touchesCancelled(const UITouchSet&, UIEvent*) override {}

protected:
    // The location is in this view's coordinates. The base neither redraws nor reports, so an
    // override does both itself.
    virtual void step(CGPoint location) = 0;
};

class ToggleSwitch : public SteppedView {
public:
    using SteppedView::SteppedView;
    bool isOn = false;
    void draw(const CGRect& rect) override;

protected:
    void step(CGPoint) override;
};

class ControlFrame : public UIView {
public:
    explicit ControlFrame(const NSCoder& coder);
};

class LFOWavePicker : public SteppedView, public BRPelorusControl {
public:
    using SteppedView::SteppedView;
    double value() const override { return value_; }
    void setValue(double v) override { value_ = v; }
    // The interface's callback() hides the inherited member of the same name, which is why the
    // accessors and step spell out SteppedView::callback.
    const ValueCallback& callback() const override { return SteppedView::callback; }
    void setCallback(ValueCallback c) override { SteppedView::callback = std::move(c); }
    void draw(const CGRect& rect) override;

protected:
    void step(CGPoint location) override;

private:
    double value_ = 0;
};

class FilterWavePicker : public SteppedView {
public:
    explicit FilterWavePicker(CGRect frame = {});
    explicit FilterWavePicker(const NSCoder& coder);
    void awakeFromNib() override;
    // 0 means no band is chosen; 1 to 3 count the bands from the top.
    double value = 0;
    void draw(const CGRect& rect) override;

protected:
    void step(CGPoint location) override;
};

class ArpDirectionButton : public SteppedView {
public:
    using SteppedView::SteppedView;
    // Points per segment for the hit test; draw does not read it.
    CGFloat width = 35;
    double value = 0;
    void draw(const CGRect& rect) override;

protected:
    void step(CGPoint location) override;
};

class SequencerNoteButton : public UILabel {
public:
    explicit SequencerNoteButton(const NSCoder& coder);
    double value() const { return value_; }
    ValueCallback callback = [](double) {};
    bool isActive = false;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;

private:
    double value_ = 0;
};

class VerticalSlider : public UIControl {
public:
    explicit VerticalSlider(CGRect frame = {});
    explicit VerticalSlider(const NSCoder& coder);
    void awakeFromNib() override;

    ValueCallback callback = [](double) {};
    CGFloat minValue = 0;
    CGFloat maxValue = 1;
    CGFloat currentValue = 0.5;
    CGSize knobSize{40, 28};
    CGFloat barMargin = 20;
    // The touch area of the knob, empty until awakeFromNib or updateValue sets it; while it is
    // empty no drag can start.
    std::optional<CGRect> knobRect;
    CGFloat barLength = 132;
    bool isSliding = false;
    CGFloat sliderY = 0;
    CGFloat sliderValue() const { return sliderValue_; }
    void setSliderValue(CGFloat v);

    bool beginTracking(UITouch& touch, UIEvent* event) override;
    bool continueTracking(UITouch& touch, UIEvent* event) override;
    void endTracking(UITouch* touch, UIEvent* event) override;
    void draw(const CGRect& rect) override;

private:
    void updateValue();
    CGFloat sliderValue_ = 0.5;
    bool fromArchive_ = false;
};
