#pragma once
// The labelled stepper: a title and a value label on the top three tenths, a "-" and a "+" key
// below; each press steps `currentValue` once by `increment`, held inside the limits, and reports
// it. `BRNudger` instead pushes the value away from a stable value while a key is held, one
// increment per 0.02 s step, and lets it glide back after release.
// Decided here: the nudger's timer runs while the nudger is alive and not taken out of a window
// (leaving a window stops it, entering one starts it again); it holds the nudger weakly. A step
// whose step count has no whole value (increment 0, a quotient that is not finite or beyond
// 64 bits) leaves the value alone; a non-linear side whose bound is the stable value stays put.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "brindle/ui/BRButton.hpp"
#include "platform/uikit/UIFont.hpp"
#include "platform/uikit/UILabel.hpp"
#include "platform/uikit/UIStackView.hpp"

class NSTimer;

class BRStepper : public UIView {
public:
    using Callback = std::function<void(double)>;

    // The full initialiser: builds labels, key row and keys. A null callback keeps the default.
    static std::shared_ptr<BRStepper> create(std::string text, double value, double minimum, double maximum,
                                             double increment, CGRect frame, bool showsValue = true,
                                             Callback callback = nullptr);
    // From an archive: labels built but not shown, only the key row.
    static std::shared_ptr<BRStepper> create(const NSCoder& coder);
    // Only the view: no labels, key row or keys.
    explicit BRStepper(CGRect frame);
    explicit BRStepper(const NSCoder& coder);
    static bool requiresConstraintBasedLayout() { return true; }

    std::string text = "Stepper";
    std::optional<UIFont> labelFont = UIFont::systemFont(UIFont::systemFontSize());
    std::optional<UIFont> valueFont = UIFont::systemFont(UIFont::systemFontSize());
    std::optional<UIFont> buttonFont = UIFont::boldSystemFont(24);
    double buttonBorderWidth = 3;
    std::shared_ptr<UILabel> label;
    std::shared_ptr<UILabel> valueLabel;
    std::shared_ptr<UIStackView> buttons;
    bool showsValue = true;
    std::shared_ptr<BRButton> plusButton;
    std::shared_ptr<BRButton> minusButton;
    double increment = 0.1;
    double minimum = 0;
    double maximum = 1;
    double originalValue = 0.5;
    Callback callback;
    std::function<void()> touchBeganCallback = [] {};
    std::function<void()> touchEndedCallback = [] {};

    double currentValue() const { return currentValue_; }
    // Schedules the value label's update on the main queue.
    void setCurrentValue(double v);

    virtual void layoutContents(const CGRect& rect);
    virtual void setupLabels(const CGRect& frame);
    virtual void captureOriginalValue() { originalValue = currentValue_; }
    virtual void addButtons(const CGRect& frame);

    void awakeFromNib() override;
    void draw(const CGRect& rect) override;
    void layoutSubviews() override;
    void prepareForInterfaceBuilder() { setClipsToBounds(true); }

protected:
    void setDefaults();
    // The rest of the full initialiser, once the object is owned.
    void finishFull(const CGRect& frame);
    void finishArchive();
    void updateValueLabel();
    std::weak_ptr<BRStepper> weakSelf() { return std::static_pointer_cast<BRStepper>(shared_from_this()); }
    // One key of the row, styled from the stepper's fonts and border width.
    std::shared_ptr<BRButton> makeKey(const std::string& title, CGRect frame, BRButton::Callback press,
                                      BRButton::Callback release);
    double currentValue_ = 0.5;
};

class BRNudger : public BRStepper {
public:
    static std::shared_ptr<BRNudger> create(std::string text, double value, double minimum, double maximum,
                                            double increment, CGRect frame, bool showsValue = true,
                                            Callback callback = nullptr);
    static std::shared_ptr<BRNudger> create(const NSCoder& coder);
    explicit BRNudger(CGRect frame) : BRStepper(frame) {}
    explicit BRNudger(const NSCoder& coder) : BRStepper(coder) {}
    ~BRNudger() override;

    bool linear = true;
    double frameRate = 0.02;
    double lastValue = 0;
    std::int64_t plusHeldCounter = 0;
    std::int64_t minusHeldCounter = 0;
    const std::shared_ptr<NSTimer>& animationTimer() const { return animationTimer_; }

    void captureOriginalValue() override;
    void addButtons(const CGRect& frame) override;
    virtual void nudgeStep();
    virtual void startTimerOnMain();
    virtual void setStable(double value);
    // Ends the step timer; entering a window starts it again.
    void stopTimer();
    void didMoveToWindow() override;

    // The whole steps from the stable value to a bound; none when there is no such number.
    static std::optional<std::int64_t> stepCount(double bound, double stable, double increment);

private:
    void startNudgeTimer();
    std::shared_ptr<NSTimer> animationTimer_;
    bool wasInWindow_ = false;
};
