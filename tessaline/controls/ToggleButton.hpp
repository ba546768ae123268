/*
 * Declares self-drawn buttons that hold a number, where 1 means lit, and report through a
 * callback. ToggleButton carries the shared value, callback and touch handling; its subclasses
 * vary the drawing, the step or the extra data. ArpButton stands apart with its own copy of that
 * state and no control interface.
 */
#pragma once
// The small self-drawn toggles: a round lamp (`ToggleButton`), the LED (`LedButton`), the lamp
// carrying MIDI-learn fields (`MIDIButton`), the top-bar push button that never changes its own
// value (`TopUIButton`) and the arpeggiator key (`ArpButton`). Each began touch is one step.
#include <string>

#include "platform/uikit/UIColor.hpp"
#include "tessaline/controls/ControlProtocols.hpp"

class ToggleButton : public UIView, public BRPelorusControl {
public:
    explicit ToggleButton(CGRect frame = {});
    explicit ToggleButton(const NSCoder& coder);
    void awakeFromNib() override;
    void prepareForInterfaceBuilder();

    double value() const override { return value_; }
    // Only stores the value and runs no callback, so calling it from inside the callback does not
    // start a loop.
    void setValue(double v) override { value_ = v; }
    const ValueCallback& callback() const override { return callback_; }
    void setCallback(ValueCallback c) override { callback_ = std::move(c); }
    UIColor offColor{0.169, 0.169, 0.169, 1};

    void draw(const CGRect& rect) override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    // Only the start of a touch counts. These empty overrides mean that sliding, lifting or a
    // cancel neither undoes nor repeats the step.
    void touchesMoved(const UITouchSet&, UIEvent*) override {}
    void touchesEnded(const UITouchSet&, UIEvent*) override {}
    void touchesCancelled(const UITouchSet&, UIEvent*) override {}

protected:
    // One touch's step.
    virtual void step();
    // Set only by the coder constructor, so that awakeFromNib can tell a loaded button from one
    // built in code.
    bool fromArchive_ = false;

private:
    // The do-nothing default lets step() call it without a check before an owner has set one.
    ValueCallback callback_ = [](double) {};
    // Private, so subclasses read it through value() and change it through setValue().
    double value_ = 0;
};

class LedButton : public ToggleButton {
public:
    explicit LedButton(CGRect frame = {}) : ToggleButton(frame) { offColor = UIColor(0.169, 0.169, 0.169, 1); }
    explicit LedButton(const NSCoder& coder) : ToggleButton(coder) {}
    void draw(const CGRect& rect) override;
};

// Adds stored MIDI fields and leaves drawing and stepping as inherited; nothing in this class
// reacts to a change of them.
class MIDIButton : public ToggleButton, public MIDILearnable {
public:
    using ToggleButton::ToggleButton;
    // MIDI data bytes run from 0 to 127, so the starting 255 here and below equals no number a
    // message can carry.
    std::uint8_t midiPC = 255;
    std::uint8_t midiControlNote = 255;
    // Each button creates its own view, but this class does not add it to any parent.
    std::shared_ptr<UIView> hotspotView = std::make_shared<UIView>();
    std::uint8_t midiCC() const override { return midiCC_; }
    void setMidiCC(std::uint8_t cc) override { midiCC_ = cc; }
    bool midiLearnMode() const override { return learn_; }
    void setMidiLearnMode(bool on) override { learn_ = on; }
    bool isActive() const override { return active_; }
    void setIsActive(bool a) override { active_ = a; }

private:
    std::uint8_t midiCC_ = 255;
    bool learn_ = false, active_ = false;
};

class TopUIButton : public ToggleButton {
public:
    using ToggleButton::ToggleButton;
    const std::string& buttonText() const { return buttonText_; }
    void setButtonText(std::string t) { buttonText_ = std::move(t); }
    int textSize() const { return textSize_; }
    void setTextSize(int s) { textSize_ = s; }
    void draw(const CGRect& rect) override;

protected:
    // Replaces the flip: the owner decides in its callback whether the button lights, by calling
    // setValue.
    void step() override;

private:
    std::string buttonText_ = "Hello";
    int textSize_ = 13;
};

// Derives from UIView directly, so it cannot be passed where a ToggleButton or BRPelorusControl is
// expected, and its callback is a public member assigned directly.
class ArpButton : public UIView {
public:
    using UIView::UIView;
    double value() const { return value_; }
    void setValue(double v) { value_ = v; }
    ValueCallback callback = [](double) {};
    void draw(const CGRect& rect) override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet&, UIEvent*) override {}
    void touchesEnded(const UITouchSet&, UIEvent*) override {}
    void touchesCancelled(const UITouchSet&, UIEvent*) override {}

private:
    double value_ = 0;
};
