/*
 * Builds a two-key value control and a variant that moves its value on a timer. A factory creates
 * the object, fills in its fields and then runs a finishing step, since the key closures need an
 * object already owned by a shared pointer. In the stepper, a press changes the value and reports
 * it at once. In the nudger, a timer step reads which keys are highlighted, moves two counters and
 * derives the value from them. Both write the value label through the main queue, and layout
 * writes it again directly.
 */
#include "brindle/ui/BRStepper.hpp"

#include <cmath>

#include "brindle/internals/BRLog.hpp"
#include "brindle/ui/BRPropertyControl.hpp"
#include "brindle/ui/BRStylist.hpp"
#include "platform/foundation/DispatchQueue.hpp"
#include "platform/foundation/NSTimer.hpp"
#include "platform/foundation/NumberText.hpp"

namespace {
void logValue(double v) { BRLog("BRStepper callback: " + swiftDescription(v)); }

// The smaller of the two; the increment when they are equal or not comparable.
double stepBy(double room, double increment) { return room < increment ? room : increment; }
}  // namespace

BRStepper::BRStepper(CGRect frame) : UIView(frame) { setDefaults(); }
BRStepper::BRStepper(const NSCoder& coder) : UIView(coder) { setDefaults(); }

// Both constructors install this logging callback, so a press can call it unchecked; `create`
// replaces it only when given a callback that is not null.
void BRStepper::setDefaults() { callback = logValue; }

std::shared_ptr<BRStepper> BRStepper::create(std::string text, double value, double minimum, double maximum,
                                             double increment, CGRect frame, bool showsValue, Callback callback) {
    auto s = std::make_shared<BRStepper>(frame);
    if (callback) s->callback = std::move(callback);
    s->minimum = minimum, s->maximum = maximum, s->increment = increment;
    s->currentValue_ = value, s->originalValue = value;
    s->showsValue = showsValue, s->text = std::move(text);
    // Runs last because it copies `currentValue_` and needs shared ownership. Its virtual calls
    // also reach a subclass's overrides here, which they would not do from the base constructor.
    s->finishFull(frame);
    return s;
}

std::shared_ptr<BRStepper> BRStepper::create(const NSCoder& coder) {
    auto s = std::make_shared<BRStepper>(coder);
    s->finishArchive();
    return s;
}

// The labels come first because `setupLabels` also creates the stack view that `addButtons` fills.
// With `showsValue` false the value label still exists and is updated, but has no superview.
void BRStepper::finishFull(const CGRect& frame) {
    setupLabels(frame);
    captureOriginalValue();
    addButtons(frame);
    addSubview(label);
    if (showsValue) addSubview(valueLabel);
}

void BRStepper::finishArchive() {
    setupLabels(frame());
    captureOriginalValue();
    addButtons(frame());
    originalValue = currentValue_;
}

void BRStepper::setCurrentValue(double v) {
    currentValue_ = v;
    updateValueLabel();
}

// The block reads the value when it runs, so several changes in one turn of the queue all show the
// last one. The weak reference lets the stepper die while a block is pending.
void BRStepper::updateValueLabel() {
    std::weak_ptr<BRStepper> weak = weakSelf();
    DispatchQueue::main().async([weak] {
        auto self = weak.lock();
        if (self && self->valueLabel) self->valueLabel->setText(BRFormatValue("%.3f", self->currentValue_));
    });
}

void BRStepper::setupLabels(const CGRect& frame) {
    label = std::make_shared<UILabel>(frame);
    if (labelFont) label->setFont(*labelFont);
    valueLabel = std::make_shared<UILabel>(frame);
    if (valueFont) valueLabel->setFont(*valueFont);
    buttons = std::make_shared<UIStackView>(frame);
    buttons->setAxis(UILayoutConstraintAxis::horizontal);
    buttons->setDistribution(UIStackViewDistribution::fillEqually);
    buttons->setSpacing(1);
}

// Takes the stylist's next colour, so the order in which keys are made decides their colours.
// Without a `buttonFont` the key gets 12 points.
std::shared_ptr<BRButton> BRStepper::makeKey(const std::string& title, CGRect frame, BRButton::Callback press,
                                             BRButton::Callback release) {
    auto key = std::make_shared<BRButton>(title, BRStylist::sharedInstance().nextColor(), frame, std::move(press));
    key->releaseCallback = std::move(release);
    key->setFont(buttonFont.value_or(UIFont::systemFont(12)));
    key->setBorderWidth(buttonBorderWidth);
    return key;
}

// The stepper owns its keys and the keys own these closures, so a strong capture would form a
// cycle and keep the stepper alive.
void BRStepper::addButtons(const CGRect& frame) {
    auto weak = weakSelf();
    auto released = [weak](BRButton&) {
        if (auto self = weak.lock()) self->touchEndedCallback();
    };
    auto pressed = [weak](bool up) {
        return [weak, up](BRButton&) {
            auto self = weak.lock();
            if (!self) return;
            const double v = self->currentValue_;
            // The room left may be negative, which pulls an outside value back: from 1.5 with a
            // maximum of 1 and increment 0.1, the room is -0.5 and the result 1.0.
            self->setCurrentValue(up ? v + stepBy(self->maximum - v, self->increment)
                                     : v - stepBy(v - self->minimum, self->increment));
            // The report is made even when the value is already at its limit, and it precedes
            // `touchBeganCallback`, so that callback sees the new value already reported.
            self->callback(self->currentValue_);
            self->touchBeganCallback();
        };
    };
    const CGRect half{0, 0, frame.width() * 0.5, frame.height()};
    // "+" is made first and so takes the earlier colour, although "-" is added first and stands on
    // the left.
    plusButton = makeKey("+", half, pressed(true), released);
    minusButton = makeKey("-", half, pressed(false), released);
    buttons->addArrangedSubview(minusButton);
    buttons->addArrangedSubview(plusButton);
    addSubview(buttons);
}

// With a 200 by 100 rectangle and a border of 3, the title gets {3, 0, 200, 30} and the key row
// {0, 30, 200, 70}. The value label is shifted 3 to the left, so its right-aligned text ends
// inside the edge.
void BRStepper::layoutContents(const CGRect& r) {
    if (!label || !buttons) return;  // a view built from a frame only has nothing to lay out
    const double e = minusButton ? minusButton->borderWidth() : 0;
    label->setFrame({r.origin.x + e, r.origin.y, r.width(), r.height() * 0.3});
    label->setText(text);
    label->setTextAlignment(NSTextAlignment::left);
    // Labels take the theme's font colour at each layout, so a theme change reaches them.
    label->setTextColor(BRStylist::sharedInstance().fontColor());
    if (valueLabel) valueLabel->setTextColor(BRStylist::sharedInstance().fontColor());
    if (valueLabel) {
        valueLabel->setFrame({r.origin.x - e, r.origin.y, r.width(), r.height() * 0.3});
        valueLabel->setTextAlignment(NSTextAlignment::right);
        // Shows the value unrounded until the next `setCurrentValue` brings back three decimals.
        valueLabel->setText(swiftDescription(currentValue_));
    }
    buttons->setFrame({r.origin.x, r.origin.y + label->frame().height(), r.width(), r.height() * 0.7});
}

void BRStepper::awakeFromNib() {
    captureOriginalValue();
    UIView::awakeFromNib();
}

void BRStepper::draw(const CGRect& rect) {
    UIView::draw(rect);
    layoutContents(rect);
}

void BRStepper::layoutSubviews() {
    UIView::layoutSubviews();
    layoutContents(bounds());
}

// MARK: nudger

std::shared_ptr<BRNudger> BRNudger::create(std::string text, double value, double minimum, double maximum,
                                           double increment, CGRect frame, bool showsValue, Callback callback) {
    auto s = std::make_shared<BRNudger>(frame);
    if (callback) s->callback = std::move(callback);
    s->minimum = minimum, s->maximum = maximum, s->increment = increment;
    s->currentValue_ = value;
    s->originalValue = value;
    s->showsValue = showsValue, s->text = std::move(text);
    s->finishFull(frame);
    return s;
}

std::shared_ptr<BRNudger> BRNudger::create(const NSCoder& coder) {
    auto s = std::make_shared<BRNudger>(coder);
    s->finishArchive();
    return s;
}

BRNudger::~BRNudger() {
    // The run loop keeps a scheduled timer, so dropping the pointer alone would not end it.
    if (animationTimer_) animationTimer_->invalidate();
}

// Also requests the timer, so finishing the construction or waking from a nib sets the nudger
// running.
void BRNudger::captureOriginalValue() {
    BRStepper::captureOriginalValue();
    startTimerOnMain();
}

void BRNudger::addButtons(const CGRect& frame) {
    std::weak_ptr<BRNudger> weak = std::static_pointer_cast<BRNudger>(shared_from_this());
    auto pressed = [weak](bool up) {
        return [weak, up](BRButton&) {
            auto self = weak.lock();
            if (!self) return;
            // Only a zero increment changes the value here, by a jump to the bound. Otherwise the
            // press leaves the move to `nudgeStep`.
            if (self->increment == 0) self->setCurrentValue(up ? self->maximum : self->minimum);
            self->touchBeganCallback();
        };
    };
    auto released = [weak](BRButton&) {
        auto self = weak.lock();
        if (!self) return;
        if (self->increment == 0) self->setCurrentValue(self->originalValue);
        self->touchEndedCallback();
    };
    plusButton = makeKey("+", frame, pressed(true), released);
    minusButton = makeKey("-", frame, pressed(false), released);
    buttons->addArrangedSubview(minusButton);
    buttons->addArrangedSubview(plusButton);
    addSubview(buttons);
}

void BRNudger::startTimerOnMain() {
    std::weak_ptr<BRNudger> weak = std::static_pointer_cast<BRNudger>(shared_from_this());
    DispatchQueue::main().async([weak] {
        if (auto self = weak.lock()) self->startNudgeTimer();
    });
}

void BRNudger::startNudgeTimer() {
    // Several events can queue a start, and this keeps them from running two timers at once.
    // `frameRate` is read only when a timer is made.
    if (animationTimer_ && animationTimer_->isValid()) return;
    std::weak_ptr<BRNudger> weak = std::static_pointer_cast<BRNudger>(shared_from_this());
    animationTimer_ = NSTimer::scheduledTimer(frameRate, true, [weak](NSTimer& timer) {
        if (auto self = weak.lock())
            self->nudgeStep();
        else
            timer.invalidate();
    });
}

void BRNudger::stopTimer() {
    if (animationTimer_) animationTimer_->invalidate();
    animationTimer_.reset();
}

void BRNudger::didMoveToWindow() {
    BRStepper::didMoveToWindow();
    if (window()) {
        wasInWindow_ = true;
        startTimerOnMain();
    } else if (wasInWindow_) {
        wasInWindow_ = false;
        stopTimer();
    }
}

std::optional<std::int64_t> BRNudger::stepCount(double bound, double stable, double increment) {
    if (increment == 0) return std::nullopt;
    const double q = std::fabs((bound - stable) / increment);
    // A double of 2^63 or more does not fit the signed result, and converting it would be
    // undefined. Smaller quotients are truncated, so 6.99 gives 6 steps.
    if (!std::isfinite(q) || q >= 9223372036854775808.0) return std::nullopt;
    return static_cast<std::int64_t>(q);
}

// The value is rebuilt from the stable value and the counters at each step rather than
// accumulated, so it returns to the stable value once both counters are back at 0.
void BRNudger::nudgeStep() {
    if (!plusButton || !minusButton) return;
    const auto plusSteps = stepCount(maximum, originalValue, increment);
    const auto minusSteps = stepCount(minimum, originalValue, increment);
    // Without whole step counts there is no step: the value stays where the keys put it.
    if (!plusSteps || !minusSteps) return;
    auto advance = [](bool held, std::int64_t& counter, std::int64_t steps) {
        if (held) {
            if (counter < steps) ++counter;
        } else if (counter >= 1) {
            --counter;
        }
    };
    advance(plusButton->isHighlighted(), plusHeldCounter, *plusSteps);
    advance(minusButton->isHighlighted(), minusHeldCounter, *minusSteps);
    // The non-linear offset grows with the square of the counter: 5 of 10 steps of 0.1 give 0.25
    // instead of 0.5. The test for 0 steps avoids dividing 0 by 0.
    auto offset = [this](std::int64_t counter, std::int64_t steps) {
        const double n = static_cast<double>(counter);
        if (linear) return increment * n;
        return steps == 0 ? 0.0 : increment * n * (n / static_cast<double>(steps));
    };
    setCurrentValue((offset(plusHeldCounter, *plusSteps) + originalValue) - offset(minusHeldCounter, *minusSteps));
    // `lastValue` starts at 0, so the first step reports any other starting value.
    if (currentValue() != lastValue) callback(currentValue());
    lastValue = currentValue();
}

// Shifts both bounds with the stable value, keeping their distances: moving from 0.5 to 0.7 turns
// 0 to 1 into 0.2 to 1.2. The current value follows at the next step.
void BRNudger::setStable(double value) {
    const double d = value - originalValue;
    originalValue = value;
    maximum += d;
    minimum += d;
}
