/*
 * Keeps two steppers, a slider, a value label and, in the tweaker, a nudger in step with one
 * value. create() makes the object first and its children second, because the children's callbacks
 * hold weak references to the owner, and those need shared_from_this(). A child's report goes to
 * the owner's callback, then into currentValue_, then to the partners through their setters; the
 * label's text follows on the main queue. The frames given to the children when they are made are
 * provisional, since layoutContents() places them again.
 */
#include "brindle/ui/BRCoarseFineSlider.hpp"

#include <algorithm>

#include "brindle/internals/BRLog.hpp"
#include "brindle/ui/BRStylist.hpp"
#include "platform/foundation/DispatchQueue.hpp"
#include "platform/foundation/NumberText.hpp"

BRCoarseFineSlider::BRCoarseFineSlider(CGRect frame) : UIView(frame) { setDefaults(); }
BRCoarseFineSlider::BRCoarseFineSlider(const NSCoder& coder) : UIView(coder) { setDefaults(); }

// The default callback logs the value, so callback can be called before a client has set its own.
void BRCoarseFineSlider::setDefaults() {
    callback = [](double v) { BRLog("Course fine slider: " + swiftDescription(v)); };
}

std::shared_ptr<BRCoarseFineSlider> BRCoarseFineSlider::create(CGRect frame) {
    return finish(std::make_shared<BRCoarseFineSlider>(frame));
}
std::shared_ptr<BRCoarseFineSlider> BRCoarseFineSlider::create(const NSCoder& coder) {
    return finish(std::make_shared<BRCoarseFineSlider>(coder));
}
std::shared_ptr<BRTweaker> BRTweaker::create(CGRect frame) { return finish(std::make_shared<BRTweaker>(frame)); }
std::shared_ptr<BRTweaker> BRTweaker::create(const NSCoder& coder) {
    return finish(std::make_shared<BRTweaker>(coder));
}

// A minimum of 2 with a maximum of -2 gives -2 to 2.
ClosedRange<double> BRCoarseFineSlider::orderedRange() const {
    return {std::min(minimum_, maximum_), std::max(minimum_, maximum_)};
}

void BRCoarseFineSlider::setMinimum(double v) {
    minimum_ = v;
    // The children are null until setupControls() has run; a limit set before that is only stored,
    // and is handed over when they are made.
    if (slider) slider->setRange(orderedRange());
    if (minimum_ <= maximum_)
        for (auto& s : {coarseStepper, fineStepper})
            if (s) s->minimum = v;
}

void BRCoarseFineSlider::setMaximum(double v) {
    maximum_ = v;
    if (slider) slider->setRange(orderedRange());
    if (minimum_ <= maximum_)
        for (auto& s : {coarseStepper, fineStepper})
            if (s) s->maximum = v;
}

void BRCoarseFineSlider::setCoarseIncrement(double v) {
    coarseIncrement_ = v;
    if (coarseStepper) coarseStepper->increment = v;
}

void BRCoarseFineSlider::setFineIncrement(double v) {
    fineIncrement_ = v;
    if (fineStepper) fineStepper->increment = v;
}

// Stores the value and refreshes the label, no more: it neither limits v to the range, nor calls
// callback, nor moves the children. Code that wants them moved calls reset() or their own setters.
void BRCoarseFineSlider::setCurrentValue(double v) {
    currentValue_ = v;
    updateValueLabel();
}

void BRCoarseFineSlider::updateValueLabel() {
    // shared_from_this() throws while no shared_ptr owns the control, so the value must not be set
    // from a constructor.
    std::weak_ptr<BRCoarseFineSlider> weak = weakSelf();
    // The text is formatted when the block runs, not when it is queued, so after several changes
    // in one turn each block shows the last value. A control destroyed by then is skipped.
    DispatchQueue::main().async([weak] {
        auto self = weak.lock();
        if (self && self->valueLabel) self->valueLabel->setText(BRFormatValue(self->stringFormat, self->currentValue_));
    });
}

void BRCoarseFineSlider::reset(double v) {
    // Virtual: in a tweaker this reaches the nudger as well as the steppers.
    setStable(v);
    setCurrentValue(v);
    if (slider) slider->setValue(v);
}

void BRCoarseFineSlider::setStable(double v) {
    if (coarseStepper) coarseStepper->setCurrentValue(v);
    if (fineStepper) fineStepper->setCurrentValue(v);
}

// The stepper starts from the control's present value and limits with an empty callback;
// setupControls() installs the real one once the partners exist.
std::shared_ptr<BRStepper> BRCoarseFineSlider::makeStepper(const std::string& text, double increment,
                                                           const CGRect& f) {
    auto s = BRStepper::create(text, currentValue_, minimum_, maximum_, increment, f, false, [](double) {});
    s->setBackgroundColor(UIColor::clear());
    s->showsValue = false;
    s->buttonBorderWidth = buttonBorderWidth;
    forwardTouches(s->touchBeganCallback, s->touchEndedCallback);
    return s;
}

std::shared_ptr<BRSlider> BRCoarseFineSlider::makeSlider(const CGRect& f) {
    auto s = std::make_shared<BRSlider>("", currentValue_, orderedRange(), 1, "",
                                        BRStylist::sharedInstance().nextColor(), f, [](double) {});
    forwardTouches(s->touchBeganCallback, s->touchEndedCallback);
    return s;
}

// Fills the child's two callback slots, passed by reference. The owner's callbacks are looked up
// when the touch happens, so one replaced later still takes effect. The weak pointer avoids a
// cycle in which the child would keep its parent alive.
void BRCoarseFineSlider::forwardTouches(std::function<void()>& began, std::function<void()>& ended) {
    auto weak = weakSelf();
    began = [weak] {
        if (auto self = weak.lock()) self->touchBeganCallback();
    };
    ended = [weak] {
        if (auto self = weak.lock()) self->touchEndedCallback();
    };
}

// Makes the three controls first and wires them afterwards: each handler captures weak pointers to
// its partners, which would stay empty if taken before the partners exist.
void BRCoarseFineSlider::setupControls() {
    const CGRect f = frame();
    coarseStepper = makeStepper("Coarse", coarseIncrement_, f);
    fineStepper = makeStepper("Fine", fineIncrement_, f);
    slider = makeSlider(f);
    auto weak = weakSelf();
    // A child's report: tell the owner, then move the partners without their callbacks.
    auto handler = [weak](std::weak_ptr<BRStepper> a, std::weak_ptr<BRStepper> b, bool moveSlider) {
        return [weak, a, b, moveSlider](double x) {
            auto self = weak.lock();
            if (!self) return;
            // The owner hears first: on a move from 1 to 1.1 the callback receives 1.1 while
            // currentValue() still gives 1. A different value set from inside the callback is
            // overwritten by x in the next step.
            self->callback(x);
            self->setCurrentValue(x);
            // An empty weak_ptr locks to null, so a stepper, which passes {} as its second
            // partner, moves just the other stepper here.
            for (auto& w : {a, b})
                if (auto s = w.lock()) s->setCurrentValue(x);
            if (moveSlider && self->slider) self->slider->setValue(x);
        };
    };
    coarseStepper->callback = handler(fineStepper, {}, true);
    fineStepper->callback = handler(coarseStepper, {}, true);
    // The slider has both steppers as partners and passes false, so its own report does not set it
    // again.
    slider->setCallback(handler(coarseStepper, fineStepper, false));
    valueLabel = std::make_shared<UILabel>(CGRect{f.origin.x, f.origin.y, f.width(), f.height() * labelPercent});
    nameLabel = std::make_shared<UILabel>(CGRect{f.origin.x, f.origin.y, f.width(), f.height() * labelPercent});
    buttons = std::make_shared<UIStackView>(CGRect{f.origin.x, f.origin.y, f.width(), f.height() * buttonPercent});
    applyFonts();
    addSubview(nameLabel);
    addSubview(valueLabel);
    addSubview(slider);
    addSubview(buttons);
    buttons->addArrangedSubview(coarseStepper);
    buttons->addArrangedSubview(fineStepper);
}

// The font fields are plain members, so a change to one reaches existing children only when this
// is called again. An empty titleFont or valueFont leaves that label's font as it is.
void BRCoarseFineSlider::applyFonts() {
    for (auto& s : {coarseStepper, fineStepper}) {
        if (!s) continue;
        s->labelFont = buttonLabelFont;
        s->buttonFont = buttonFont;
    }
    if (nameLabel && titleFont) nameLabel->setFont(*titleFont);
    if (valueLabel && valueFont) valueLabel->setFont(*valueFont);
}

// Does nothing until setupControls() has made the children. In a height of 200 the labels take 0
// to 50, the slider 50 to 100 and the buttons 100 to 200.
void BRCoarseFineSlider::layoutContents(const CGRect& r) {
    if (!nameLabel || !valueLabel || !slider || !buttons) return;
    const double e = buttonBorderWidth;
    nameLabel->setFrame({r.origin.x + e, r.origin.y, r.width(), r.height() * 0.25});
    nameLabel->setText(name);
    nameLabel->setTextAlignment(NSTextAlignment::left);
    // The theme's font colour at each layout: the default black does not show on the dark theme.
    nameLabel->setTextColor(BRStylist::sharedInstance().fontColor());
    valueLabel->setTextColor(BRStylist::sharedInstance().fontColor());
    // Covers the same strip as the name label; the opposite alignments keep name and value apart.
    valueLabel->setFrame({r.origin.x - e, r.origin.y, r.width(), r.height() * 0.25});
    valueLabel->setTextAlignment(NSTextAlignment::right);
    slider->setFrame({r.origin.x, r.origin.y + nameLabel->frame().height(), r.width(), r.height() * 0.25});
    slider->setRange(orderedRange());
    slider->setValue(currentValue_);
    buttons->setFrame({r.origin.x, r.origin.y + slider->frame().height() + valueLabel->frame().height(), r.width(),
                       r.height() * 0.5});
    buttons->setAxis(UILayoutConstraintAxis::horizontal);
    buttons->setDistribution(UIStackViewDistribution::fillEqually);
    buttons->setSpacing(10);
    buttons->layoutArrangedSubviews();
}

void BRCoarseFineSlider::draw(const CGRect& rect) {
    UIView::draw(rect);
    layoutContents(rect);
}

void BRCoarseFineSlider::layoutSubviews() {
    UIView::layoutSubviews();
    layoutContents(bounds());
}

// MARK: tweaker

void BRTweaker::setStable(double v) {
    if (nudger) nudger->setStable(v);
    BRCoarseFineSlider::setStable(v);
}

// Replaces the base wiring and does not call it, so a change to the steps both share has to be
// made in both methods.
void BRTweaker::setupControls() {
    const CGRect f = frame();
    // The steps are literals here, not the stored increments; a later setCoarseIncrement() or
    // setFineIncrement() replaces them.
    coarseStepper = makeStepper("Coarse", 0.01, f);
    fineStepper = makeStepper("Fine", 0.001, f);
    nudger = BRNudger::create("Nudge", currentValue(), minimum(), maximum(), 0.0666, f, false, [](double) {});
    slider = makeSlider(f);
    valueLabel = std::make_shared<UILabel>(CGRect{f.origin.x, f.origin.y, f.width(), f.height() * 0.15});
    nameLabel = std::make_shared<UILabel>(CGRect{f.origin.x, f.origin.y, f.width(), f.height() * 0.15});
    buttons = std::make_shared<UIStackView>(CGRect{f.origin.x, f.origin.y, f.width(), f.height() * 0.7});
    auto weak = std::weak_ptr<BRTweaker>(std::static_pointer_cast<BRTweaker>(shared_from_this()));
    auto tweak = [weak](std::weak_ptr<BRStepper> partner) {
        return [weak, partner](double x) {
            auto self = weak.lock();
            if (!self) return;
            self->callback(x);
            self->setCurrentValue(x);
            if (auto p = partner.lock()) p->setCurrentValue(x);
            // A step also moves the point the nudger departs from.
            if (self->nudger) self->nudger->setStable(x);
            if (self->slider) self->slider->setValue(x);
        };
    };
    coarseStepper->callback = tweak(fineStepper);
    fineStepper->callback = tweak(coarseStepper);
    slider->setCallback([weak](double x) {
        auto self = weak.lock();
        if (!self) return;
        self->callback(x);
        self->setCurrentValue(x);
        self->coarseStepper->setCurrentValue(x);
        self->fineStepper->setCurrentValue(x);
        if (self->nudger) self->nudger->setStable(x);
    });
    nudger->linear = false;
    // A nudge updates the label and slider but leaves the steppers and the stable value alone:
    // while it pushes the value from 1 to 1.3, both steppers still hold 1.
    nudger->callback = [weak](double x) {
        auto self = weak.lock();
        if (!self) return;
        self->callback(x);
        self->setCurrentValue(x);
        if (self->slider) self->slider->setValue(x);
    };
    forwardTouches(nudger->touchBeganCallback, nudger->touchEndedCallback);
    nudger->setBackgroundColor(UIColor::clear());
    nudger->showsValue = false;
    applyFonts();
    // The inherited applyFonts() covers the steppers and labels but not the nudger, so it gets its
    // fonts here.
    nudger->labelFont = buttonLabelFont;
    nudger->buttonFont = buttonFont;
    nudger->buttonBorderWidth = buttonBorderWidth;
    addSubview(nameLabel);
    addSubview(valueLabel);
    addSubview(slider);
    addSubview(buttons);
    // The order added is the order from left to right. With equal filling and a spacing of 10, a
    // width of 320 gives three columns of 100.
    buttons->addArrangedSubview(coarseStepper);
    buttons->addArrangedSubview(fineStepper);
    buttons->addArrangedSubview(nudger);
}
