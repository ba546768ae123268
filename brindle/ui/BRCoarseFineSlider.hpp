#pragma once
// A compound control for one value: name and value labels, a slider, and a row of "Coarse" and
// "Fine" steppers. Whichever child moves reports through `callback` and moves the others.
// `BRTweaker` adds a non-linear "Nudge" nudger: steppers and slider set a stable value, the
// nudger pushes away from it while held.
// Decided here: a `minimum` above `maximum` gives the slider the range between them in order (the
// steppers keep their limits until the two are ordered again).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "brindle/ui/BRSlider.hpp"
#include "brindle/ui/BRStepper.hpp"

class BRCoarseFineSlider : public UIView {
public:
    using Callback = std::function<void(double)>;

    static std::shared_ptr<BRCoarseFineSlider> create(CGRect frame);
    static std::shared_ptr<BRCoarseFineSlider> create(const NSCoder& coder);
    explicit BRCoarseFineSlider(CGRect frame);
    explicit BRCoarseFineSlider(const NSCoder& coder);
    static bool requiresConstraintBasedLayout() { return true; }

    std::string name = "CoarseFineSlider";
    std::optional<UIFont> titleFont = UIFont::systemFont(UIFont::systemFontSize());
    std::optional<UIFont> valueFont = UIFont::systemFont(UIFont::systemFontSize());
    std::optional<UIFont> buttonLabelFont = UIFont::systemFont(UIFont::systemFontSize());
    std::optional<UIFont> buttonFont = UIFont::boldSystemFont(24);
    std::string stringFormat = "%.3f";
    double buttonBorderWidth = 3;
    std::shared_ptr<BRStepper> coarseStepper;
    std::shared_ptr<BRStepper> fineStepper;
    std::shared_ptr<BRSlider> slider;
    std::shared_ptr<UILabel> nameLabel;
    std::shared_ptr<UILabel> valueLabel;
    double buttonPercent = 0.5;
    double labelPercent = 0.25;
    std::shared_ptr<UIStackView> buttons;
    Callback callback;
    std::function<void()> touchBeganCallback = [] {};
    std::function<void()> touchEndedCallback = [] {};

    double minimum() const { return minimum_; }
    void setMinimum(double v);
    double maximum() const { return maximum_; }
    void setMaximum(double v);
    double coarseIncrement() const { return coarseIncrement_; }
    void setCoarseIncrement(double v);
    double fineIncrement() const { return fineIncrement_; }
    void setFineIncrement(double v);
    double currentValue() const { return currentValue_; }
    void setCurrentValue(double v);

    // Moves every child to `v` without reporting.
    virtual void reset(double to);
    virtual void setStable(double value);
    virtual void setupControls();
    virtual void applyFonts();
    virtual void layoutContents(const CGRect& rect);

    void draw(const CGRect& rect) override;
    void layoutSubviews() override;
    void prepareForInterfaceBuilder() { setClipsToBounds(true); }

protected:
    template <class T>
    static std::shared_ptr<T> finish(std::shared_ptr<T> control) {
        control->setupControls();
        return control;
    }
    std::weak_ptr<BRCoarseFineSlider> weakSelf() {
        return std::static_pointer_cast<BRCoarseFineSlider>(shared_from_this());
    }
    ClosedRange<double> orderedRange() const;
    std::shared_ptr<BRStepper> makeStepper(const std::string& text, double increment, const CGRect& frame);
    std::shared_ptr<BRSlider> makeSlider(const CGRect& frame);
    // Touch forwarding from a child to this control's callbacks.
    void forwardTouches(std::function<void()>& began, std::function<void()>& ended);
    void updateValueLabel();

private:
    void setDefaults();
    double minimum_ = -2;
    double maximum_ = 2;
    double coarseIncrement_ = 1;
    double fineIncrement_ = 0.1;
    double currentValue_ = 1;
};

class BRTweaker : public BRCoarseFineSlider {
public:
    static std::shared_ptr<BRTweaker> create(CGRect frame);
    static std::shared_ptr<BRTweaker> create(const NSCoder& coder);
    explicit BRTweaker(CGRect frame) : BRCoarseFineSlider(frame) { name = "Tweaker"; }
    explicit BRTweaker(const NSCoder& coder) : BRCoarseFineSlider(coder) { name = "Tweaker"; }

    std::shared_ptr<BRNudger> nudger;

    void setStable(double value) override;
    void setupControls() override;
};
