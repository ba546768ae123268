#pragma once
// The knob the parameter panes use: bound to an instrument parameter, and selectable for MIDI
// learn while the root screen's learn mode is on (a translucent overlay whose border lights up;
// "MIDIKnobTouched" asks the root screen to wait for a controller).
#include "tessaline/controls/Knob.hpp"

inline const std::string MIDIKnobTouched = "MIDIKnobTouched";

class MIDIKnob : public Knob, public ParameterController, public MIDILearnable {
public:
    explicit MIDIKnob(CGRect frame = {}) : Knob(frame) {}
    explicit MIDIKnob(const NSCoder& coder) : Knob(coder) {}

    std::function<void()> midiLearnCallback = [] {};
    std::shared_ptr<UIView> hotspotView = std::make_shared<UIView>();
    bool hasHotSpot = false;

    std::shared_ptr<InstrumentParameter> parameter() const override { return parameter_; }
    void setParameter(std::shared_ptr<InstrumentParameter> p) override { parameter_ = std::move(p); }
    const ValueCallback& callback() const override { return Knob::callback(); }
    void setCallback(ValueCallback c) override { Knob::setCallback(std::move(c)); }
    std::uint8_t midiCC() const override { return midiCC_; }
    void setMidiCC(std::uint8_t cc) override { midiCC_ = cc; }
    bool midiLearnMode() const override { return midiLearnMode_; }
    void setMidiLearnMode(bool on) override { midiLearnMode_ = on; }
    bool isActive() const override { return isActive_; }
    void setIsActive(bool a) override;

    void refreshHotspotBorder();
    virtual void addHotspot();
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;

private:
    std::shared_ptr<InstrumentParameter> parameter_;
    bool isActive_ = false;
    std::uint8_t midiCC_ = 255;
    bool midiLearnMode_ = false;
};
