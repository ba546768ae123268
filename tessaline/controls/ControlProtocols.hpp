#pragma once
// The interfaces through which the screens treat the instrument's controls alike: a value control,
// a control bound to an instrument parameter, and a control MIDI learn can assign. Also the
// archive construction step the scenes use.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/uikit/NSCoder.hpp"
#include "platform/uikit/UIView.hpp"

class InstrumentParameter;

// Receives a control's value after a change made by the user.
using ValueCallback = std::function<void(double)>;

class BRPelorusControl {
public:
    virtual ~BRPelorusControl() = default;
    virtual double value() const = 0;
    virtual void setValue(double v) = 0;
    virtual const ValueCallback& callback() const = 0;
    virtual void setCallback(ValueCallback c) = 0;
};

class ParameterController {
public:
    virtual ~ParameterController() = default;
    virtual std::shared_ptr<InstrumentParameter> parameter() const = 0;
    virtual void setParameter(std::shared_ptr<InstrumentParameter> p) = 0;
    virtual const ValueCallback& callback() const = 0;
    virtual void setCallback(ValueCallback c) = 0;
};

class MIDILearnable {
public:
    virtual ~MIDILearnable() = default;
    virtual std::uint8_t midiCC() const = 0;
    virtual void setMidiCC(std::uint8_t cc) = 0;
    virtual bool midiLearnMode() const = 0;
    virtual void setMidiLearnMode(bool on) = 0;
    virtual bool isActive() const = 0;
    virtual void setIsActive(bool a) = 0;
};

// A view made as an interface archive makes it: decoded from `coder`, then woken.
template <class V>
std::shared_ptr<V> makeFromArchive(const NSCoder& coder = {}) {
    auto v = std::make_shared<V>(coder);
    v->awakeFromNib();
    return v;
}
