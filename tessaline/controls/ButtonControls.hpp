#pragma once
// The instrument's buttons: platform buttons that keep a value and a callback and show their
// state by their background colour (`SynthUIButton`, `OscToggleButton`, `PresetUIButton`,
// `NavButton`, `TopNavButton`, `RadioButton`), the four-state filter button, and the two
// buttons bound to an instrument parameter (`ToggleSwitchTessaline`, `ParameterTextButton`).
// Decided here: the navigation and radio groups hold their members weakly (each member lists the
// whole group, itself included); the shared value, look and touch step live in `ValueButton`.
#include <memory>
#include <optional>
#include <vector>

#include "platform/uikit/UIButton.hpp"
#include "tessaline/controls/ControlProtocols.hpp"

// A button with a value, a callback and a look chosen by its value when its selection is set.
class ValueButton : public UIButton {
public:
    explicit ValueButton(CGRect frame = {}) : UIButton(frame) {}
    explicit ValueButton(const NSCoder& coder) : UIButton(coder) {}

    double value() const { return value_; }
    void setValue(double v) { value_ = v; }
    const ValueCallback& callback() const { return callback_; }
    void setCallback(ValueCallback c) { callback_ = std::move(c); }

    void setSelected(bool s) override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;

protected:
    struct Look {
        UIColor on, off;
    };
    // No look: the selection leaves the background alone.
    virtual std::optional<Look> look() const { return std::nullopt; }
    // One touch's step: toggles by default.
    virtual void step();
    void styleLayer(CGFloat cornerRadius, CGFloat borderWidth);

private:
    ValueCallback callback_ = [](double) {};
    double value_ = 0;
};

// A value button as the screens build it in code: its selection set once, so it shows its off
// look from the start, as it does once used and off again.
template <class B>
std::shared_ptr<B> makeValueButton() {
    auto b = makeFromArchive<B>();
    b->setSelected(false);
    return b;
}

class SynthUIButton : public ValueButton {
public:
    explicit SynthUIButton(const NSCoder& coder);

protected:
    std::optional<Look> look() const override;
};

class OscToggleButton : public SynthUIButton {
public:
    using SynthUIButton::SynthUIButton;

protected:
    std::optional<Look> look() const override;
};

class PresetUIButton : public SynthUIButton {
public:
    explicit PresetUIButton(const NSCoder& coder);

protected:
    std::optional<Look> look() const override;
    void step() override;
};

class NavButton : public ValueButton {
public:
    explicit NavButton(CGRect frame = {}) : ValueButton(frame) {}
    explicit NavButton(const NSCoder& coder);

protected:
    std::optional<Look> look() const override;
};

class TopNavButton : public NavButton {
public:
    using NavButton::NavButton;
    std::optional<std::vector<std::weak_ptr<NavButton>>> alternateButtons;
    // Every alternate shown off and unselected.
    void deselectAlternates();

protected:
    void step() override;
};

class RadioButton : public UIButton {
public:
    explicit RadioButton(CGRect frame = {}) : UIButton(frame) {}
    explicit RadioButton(const NSCoder& coder) : UIButton(coder) {}
    void awakeFromNib() override;

    std::optional<std::vector<std::weak_ptr<RadioButton>>> alternateButton;
    ValueCallback callback = [](double) {};
    double value = 0;

    void setSelected(bool s) override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
};

class FilterToggleButton : public UIButton {
public:
    explicit FilterToggleButton(const NSCoder& coder);
    ValueCallback callback = [](double) {};
    double value() const { return value_; }
    void setValue(double v) { value_ = v; }
    static const char* titleFor(double value);
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;

private:
    void queueTitleRefresh();
    double value_ = 0;
};

class ToggleSwitchTessaline : public ValueButton, public ParameterController {
public:
    explicit ToggleSwitchTessaline(const NSCoder& coder);
    std::shared_ptr<InstrumentParameter> parameter() const override { return parameter_; }
    void setParameter(std::shared_ptr<InstrumentParameter> p) override { parameter_ = std::move(p); }
    const ValueCallback& callback() const override { return ValueButton::callback(); }
    void setCallback(ValueCallback c) override { ValueButton::setCallback(std::move(c)); }

protected:
    std::optional<Look> look() const override;

private:
    std::shared_ptr<InstrumentParameter> parameter_;
};

class ParameterTextButton : public UIButton, public ParameterController {
public:
    explicit ParameterTextButton(const NSCoder& coder);
    std::shared_ptr<InstrumentParameter> parameter() const override { return parameter_; }
    void setParameter(std::shared_ptr<InstrumentParameter> p) override { parameter_ = std::move(p); }
    const ValueCallback& callback() const override { return callback_; }
    void setCallback(ValueCallback c) override { callback_ = std::move(c); }
    ValueCallback buttonUpdateCallback = [](double) {};
    double value = 0;

private:
    std::shared_ptr<InstrumentParameter> parameter_;
    ValueCallback callback_ = [](double) {};
};
