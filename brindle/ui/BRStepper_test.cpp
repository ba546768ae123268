/*
 * Exercises the stepper, the nudger, the coarse-fine slider and the tweaker by calling their keys'
 * touch handlers directly and comparing values, labels and reports. The fixture's `record`
 * callback collects reports in a vector, which tests clear when they start a new phase. Nudger
 * steps are mostly called by hand, so their number is exact; one test lets the driver's clock fire
 * the timer instead. Label updates are queued, so tests run the main loop until idle before
 * reading the text.
 */
#include "brindle/ui/BRStepper.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brindle/ui/BRCoarseFineSlider.hpp"
#include "brindle/ui/BRStylist.hpp"
#include "platform/foundation/NSTimer.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/testing/UITestDriver.hpp"

namespace {
// Leaves the key held until `release`, which is what a nudger's step looks at; a plain stepper has
// already acted when this returns.
void press(const std::shared_ptr<BRButton>& key) { key->touchesBegan(UITouchSet{}, nullptr); }
void release(const std::shared_ptr<BRButton>& key) { key->touchesEnded(UITouchSet{}, nullptr); }

class Steppers : public ::testing::Test {
protected:
    // The stylist is shared by the whole process, so a theme or colour position left by one test
    // would otherwise leak into the next.
    void SetUp() override { BRStylist::sharedInstance().resetForTesting(); }
    void TearDown() override { BRStylist::sharedInstance().resetForTesting(); }
    UITestDriver driver{{400, 300}};
    std::vector<double> reports;
    BRStepper::Callback record = [this](double v) { reports.push_back(v); };
};

// A press at the limit must still report: from 0 in steps of 0.25 the fourth press reaches 1.0 and
// the fifth reports 1.0 again.
TEST_F(Steppers, EachPressStepsOnceInsideTheLimitsAndAlwaysReports) {
    struct Case {
        double value, minimum, increment;
        bool up;
        int presses;
        std::vector<double> expected;
    };
    // The values are compared exactly, so the expected lists carry the rounding of repeated
    // addition. In the second case five steps of 0.1 end at 0.9999999999999999, and the sixth adds
    // only the tiny room left, giving 1.0.
    const Case cases[] = {
        {0, 0, 0.25, true, 5, {0.25, 0.5, 0.75, 1.0, 1.0}},
        {0.5, 0, 0.1, true, 6, {0.6, 0.7, 0.7999999999999999, 0.8999999999999999, 0.9999999999999999, 1.0}},
        {0.1, 0, 0.25, false, 2, {0.0, 0.0}},
        {1.5, 0, 0.1, true, 1, {1.0}},     // above the maximum: pulled down to it
        {-0.5, -0.2, 0.1, false, 1, {-0.2}},  // below the minimum: pulled up to it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        reports.clear();
        int began = 0, ended = 0;
        auto s = BRStepper::create("S", c.value, c.minimum, 1, c.increment, {0, 0, 200, 100}, true, record);
        s->touchBeganCallback = [&] { ++began; };
        s->touchEndedCallback = [&] { ++ended; };
        for (int i = 0; i < c.presses; ++i) {
            press(c.up ? s->plusButton : s->minusButton);
            release(c.up ? s->plusButton : s->minusButton);
        }
        EXPECT_EQ(reports, c.expected);
        EXPECT_EQ(began, c.presses);
        EXPECT_EQ(ended, c.presses);
    }
}

TEST_F(Steppers, ValueLabelShowsThreeDecimalsAfterAChangeAndPlainTextAfterLayout) {
    auto s = BRStepper::create("Gain", 0.5, 0, 1, 0.1, {0, 0, 200, 100});
    // No release is needed, since a stepper changes its value on the press alone.
    for (int i = 0; i < 5; ++i) press(s->plusButton);
    EXPECT_EQ(s->valueLabel->text(), "");  // deferred to a later turn of the main queue
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(s->valueLabel->text(), "1.000");
    // Layout replaces the rounded "1.000" with the full value, which shows that five additions of
    // 0.1 to 0.5 stop just short of 1.
    s->layoutContents(s->bounds());
    EXPECT_EQ(s->valueLabel->text(), "0.9999999999999999");
    EXPECT_EQ(s->label->text(), "Gain");
    // The 3 is the default key border, which shifts the title without narrowing it.
    EXPECT_EQ(s->label->frame(), (CGRect{3, 0, 200, 30}));
    EXPECT_EQ(s->buttons->frame(), (CGRect{0, 30, 200, 70}));
    // "-" sits on the left; the plus key took the earlier colour.
    EXPECT_EQ(s->buttons->arrangedSubviews().front(), s->minusButton);
    // Resetting restarts the colour sequence, so the next colour is again the first one handed
    // out, the one "+" received.
    BRStylist::sharedInstance().resetForTesting();
    EXPECT_EQ(s->plusButton->color(), BRStylist::sharedInstance().nextColor());

    auto hidden = BRStepper::create("H", 0.5, 0, 1, 0.1, {0, 0, 200, 100}, false);
    ASSERT_TRUE(hidden->valueLabel);
    EXPECT_EQ(hidden->valueLabel->superview(), nullptr);
    auto archived = BRStepper::create(NSCoder().encode("frame", CGRect{0, 0, 200, 100}));
    EXPECT_EQ(archived->subviews(), (std::vector<std::shared_ptr<UIView>>{archived->buttons}));

    OSLogCapture log;
    // No callback is passed, so the default one logs 0.5 + 0.25. The temporary stepper lives until
    // the end of the statement, long enough for the key's weak reference to lock; the closure
    // ignores the button it is given.
    BRStepper::create("D", 0.5, 0, 1, 0.25, {0, 0, 200, 100})->plusButton->callback(*s->plusButton);
    ASSERT_FALSE(log.messages().empty());
    EXPECT_NE(log.messages().back().find("BRStepper callback: 0.75"), std::string::npos);
}

// Steps are driven one by one here; the timer itself is checked further down.
struct Hold {
    std::shared_ptr<BRNudger> n;
    std::vector<double> values;
    // Stores the value after each step, so index 4 holds the result of the fifth step since the
    // `Hold` was made.
    void steps(int count) {
        for (int i = 0; i < count; ++i) {
            n->nudgeStep();
            values.push_back(n->currentValue());
        }
    }
};

// The idle first step takes index 0, so index 5 is the fifth held step. The two further held steps
// stay at the bound and add no report.
TEST_F(Steppers, LinearNudgerMovesOneIncrementPerStepAndGlidesBack) {
    auto n = BRNudger::create("N", 0.5, 0, 1, 0.1, {0, 0, 200, 100}, true, record);
    Hold h{n};
    h.steps(1);
    EXPECT_EQ(reports, std::vector<double>{0.5});  // lastValue starts at 0
    press(n->plusButton);
    h.steps(7);
    EXPECT_NEAR(n->currentValue(), 1.0, 1e-12);
    EXPECT_NEAR(h.values[5], 1.0, 1e-12);  // five held steps reach the bound and stay there
    release(n->plusButton);
    h.steps(5);
    EXPECT_NEAR(n->currentValue(), 0.5, 1e-12);
    EXPECT_EQ(reports.size(), 11u);  // 0.5, five values up, four back and 0.5 again: each once

    // 0.7 / 0.1 truncates to 6 steps: stops near 0.9.
    auto t = BRNudger::create("T", 0.3, 0, 1, 0.1, {0, 0, 200, 100});
    press(t->plusButton);
    Hold{t}.steps(10);
    EXPECT_NEAR(t->currentValue(), 0.9, 1e-9);
    EXPECT_EQ(t->plusHeldCounter, 6);
}

// The distance of 1 divided by 0.0666 truncates to 15 steps. After n steps the offset is 0.0666 *
// n * n / 15, so 5, 10 and 15 steps give 0.111, 0.444 and 0.999 above the stable value of 1.
TEST_F(Steppers, NonLinearNudgerAccelerates) {
    auto n = BRNudger::create("N", 1, -2, 2, 0.0666, {0, 0, 200, 100});
    n->linear = false;
    press(n->plusButton);
    Hold h{n};
    h.steps(15);
    EXPECT_NEAR(h.values[4], 1.111, 1e-3);
    EXPECT_NEAR(h.values[9], 1.444, 1e-3);
    EXPECT_NEAR(h.values[14], 1.999, 1e-3);
    // The lower side is 3 away, and 3 / 0.0666 is about 45.05, truncated to 45. The sign of the
    // distance does not matter.
    EXPECT_EQ(*BRNudger::stepCount(-2, 1, 0.0666), 45);
}

TEST_F(Steppers, NudgerStepsWithoutAWholeStepCountLeaveTheValueAlone) {
    struct Case {
        double value, minimum, maximum, increment;
        bool linear;
        double held, released;
    };
    // Only the zero increment moves, because its keys set the value themselves. In the last case
    // the upper side has 0 steps, so its counter never leaves 0.
    const Case cases[] = {
        {0.5, 0, 1, 0, true, 1.0, 0.5},        // increment 0: the keys jump to the bound and back
        {0.5, 0, 1, 1e-320, true, 0.5, 0.5},   // quotient beyond 64 bits
        {0.5, 0, 1, NAN, true, 0.5, 0.5},      // not finite
        {1.0, 0, 1, 0.1, false, 1.0, 1.0},     // non-linear, bound equal to the stable value
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.increment);
        auto n = BRNudger::create("N", c.value, c.minimum, c.maximum, c.increment, {0, 0, 200, 100});
        n->linear = c.linear;
        press(n->plusButton);
        Hold{n}.steps(3);
        // Read while the key is still down, as the release may change the value again.
        EXPECT_EQ(n->currentValue(), c.held);
        release(n->plusButton);
        Hold{n}.steps(3);
        EXPECT_EQ(n->currentValue(), c.released);
    }
}

TEST_F(Steppers, SetStableMovesBothBoundsAndTheNextStepReportsIt) {
    auto n = BRNudger::create("N", 0.5, 0, 1, 0.1, {0, 0, 200, 100}, true, record);
    n->nudgeStep();
    // Changes the stable value and the bounds but not the current value, which is why 0.7 is
    // reported only by the step that follows.
    n->setStable(0.7);
    EXPECT_NEAR(n->minimum, 0.2, 1e-12);
    EXPECT_NEAR(n->maximum, 1.2, 1e-12);
    n->nudgeStep();
    EXPECT_EQ(reports, (std::vector<double>{0.5, 0.7}));
}

TEST_F(Steppers, NudgerTimerFollowsTheClockStopsOffScreenAndHoldsNoReference) {
    auto n = BRNudger::create("N", 0.5, 0, 1, 0.1, {0, 0, 200, 100}, true, record);
    // The timer's start is queued on the main queue during creation, so it exists only after the
    // pump.
    driver.pump();
    ASSERT_TRUE(n->animationTimer() && n->animationTimer()->isValid());
    press(n->plusButton);
    // Covers five steps of 0.02 s with a little to spare, and five increments of 0.1 lead from 0.5
    // to the bound.
    driver.advance(0.105);
    EXPECT_NEAR(n->currentValue(), 1.0, 1e-12);

    driver.show(std::static_pointer_cast<UIView>(n));
    // Leaving the window stops the timer at once and clears the pointer, whereas entering one
    // queues the start and needs another pump.
    n->removeFromSuperview();
    EXPECT_FALSE(n->animationTimer());
    driver.window()->addSubview(n);
    driver.pump();
    EXPECT_TRUE(n->animationTimer() && n->animationTimer()->isValid());

    std::weak_ptr<BRNudger> weak = n;
    // A copy of the pointer, so the timer's state can still be checked after the nudger is gone.
    auto timer = n->animationTimer();
    n->removeFromSuperview();
    driver.window()->addSubview(n);
    driver.pump();
    n->removeFromSuperview();
    // Drops the last strong reference. If the timer's block or a key's closure held the nudger,
    // the weak pointer would not expire.
    n.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(timer->isValid());
}

// MARK: coarse-fine slider and tweaker

TEST_F(Steppers, LabelsTakeTheThemesFontColourAtEachLayout) {
    auto slider = BRCoarseFineSlider::create({0, 0, 400, 200});
    auto tweaker = BRTweaker::create({0, 0, 400, 200});
    // The theme changes after both controls are built, so the expected colour can reach the labels
    // only through the layout calls below.
    for (BRTheme theme : {BRTheme::midnight, BRTheme::basic}) {
        BRStylist::sharedInstance().setTheme(theme);
        const UIColor expected = BRStylist::sharedInstance().fontColor();
        for (const std::shared_ptr<BRCoarseFineSlider>& c : {std::shared_ptr<BRCoarseFineSlider>(slider), std::shared_ptr<BRCoarseFineSlider>(tweaker)}) {
            c->layoutSubviews();
            c->coarseStepper->layoutSubviews();
            EXPECT_EQ(c->nameLabel->textColor(), expected);
            EXPECT_EQ(c->valueLabel->textColor(), expected);
            EXPECT_EQ(c->coarseStepper->label->textColor(), expected);
        }
    }
}


// A press on the coarse stepper must reach the fine stepper, the slider and the value label. The
// second press finds the value at the maximum of 2 and still reports it.
TEST_F(Steppers, CoarseFineChildrenMoveEachOther) {
    auto c = BRCoarseFineSlider::create({0, 0, 400, 200});
    c->callback = record;
    int began = 0;
    c->touchBeganCallback = [&] {
        EXPECT_FALSE(reports.empty());  // after the report
        ++began;
    };
    EXPECT_EQ(c->slider->value(), 1);
    EXPECT_EQ(c->slider->range().lowerBound, -2);
    press(c->coarseStepper->plusButton);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(reports, std::vector<double>{2});
    EXPECT_EQ(c->fineStepper->currentValue(), 2);
    EXPECT_EQ(c->slider->value(), 2);
    EXPECT_EQ(c->valueLabel->text(), "2.000");
    press(c->coarseStepper->plusButton);
    EXPECT_EQ(reports, (std::vector<double>{2, 2}));
    EXPECT_EQ(began, 2);

    reports.clear();
    // Resetting moves the children and the label without a report, so the vector stays empty until
    // the next key press.
    c->reset(0.5);
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(c->valueLabel->text(), "0.500");
    EXPECT_EQ(c->coarseStepper->currentValue(), 0.5);
    EXPECT_EQ(c->slider->value(), 0.5);
    press(c->fineStepper->minusButton);
    EXPECT_EQ(reports, std::vector<double>{0.4});

    c->setMinimum(0);
    EXPECT_EQ(c->slider->range().lowerBound, 0);
    EXPECT_EQ(c->fineStepper->minimum, 0);
    c->stringFormat = "%.1f";
    // 0.25 is exact in binary and lies halfway between 0.2 and 0.3; the formatter rounds such a
    // tie to the even digit.
    c->setCurrentValue(0.25);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(c->valueLabel->text(), "0.2");

    OSLogCapture log;
    auto d = BRCoarseFineSlider::create({0, 0, 400, 200});
    d->callback(1.5);
    EXPECT_NE(log.messages().back().find("Course fine slider: 1.5"), std::string::npos);
}

// With a minimum of 3 above the maximum of 2, the slider takes the range 2 to 3, while the
// steppers keep their previous limits. Raising the maximum to 5 restores the order, and the
// steppers receive the limits again.
TEST_F(Steppers, CoarseFineMinimumAboveMaximumOrdersTheSliderRange) {
    auto c = BRCoarseFineSlider::create({0, 0, 400, 200});
    c->setMinimum(3);
    EXPECT_EQ(c->slider->range().lowerBound, 2);
    EXPECT_EQ(c->slider->range().upperBound, 3);
    EXPECT_EQ(c->coarseStepper->minimum, -2);  // unordered limits are not handed to the steppers
    c->layoutContents({0, 0, 400, 200});
    EXPECT_EQ(c->slider->value(), 2);
    c->setMaximum(5);
    EXPECT_EQ(c->coarseStepper->maximum, 5);
}

TEST_F(Steppers, TweakerReportsAStableChangeTwice) {
    auto t = BRTweaker::create({0, 0, 600, 200});
    EXPECT_EQ(t->name, "Tweaker");
    EXPECT_EQ(t->coarseStepper->increment, 0.01);
    EXPECT_EQ(t->buttons->arrangedSubviews().size(), 3u);
    t->callback = record;
    t->nudger->nudgeStep();  // the first step reports the starting value
    reports.clear();
    // The key press reports 1.01 itself. The nudger's next step reports it once more, because its
    // value now differs from the one it last reported.
    press(t->coarseStepper->plusButton);
    t->nudger->nudgeStep();
    EXPECT_EQ(reports, (std::vector<double>{1.01, 1.01}));
    EXPECT_EQ(t->fineStepper->currentValue(), 1.01);

    // Nudge "+" from 1: the accelerating curve, slider following, steppers staying.
    t->reset(1);
    t->nudger->nudgeStep();
    press(t->nudger->plusButton);
    // Fifteen held steps give 1 + 0.0666 * 15 = 1.999, the end of the curve checked in the
    // non-linear test. The slider follows, but the coarse stepper keeps its value of 1.
    for (int i = 0; i < 15; ++i) t->nudger->nudgeStep();
    EXPECT_NEAR(t->currentValue(), 1.999, 1e-3);
    EXPECT_NEAR(t->slider->value(), 1.999, 1e-3);
    EXPECT_EQ(t->coarseStepper->currentValue(), 1);
    release(t->nudger->plusButton);
    // As many steps as were held bring the counter back to 0 and the value to 1.
    for (int i = 0; i < 15; ++i) t->nudger->nudgeStep();
    EXPECT_NEAR(t->currentValue(), 1, 1e-12);
}

}  // namespace
