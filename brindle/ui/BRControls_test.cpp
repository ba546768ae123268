/*
 * Checks the drawn controls in two ways: a view is drawn straight into a recording context and its
 * fills and strokes are measured, or a UITestDriver sends it touches and its value and callbacks
 * are read. Drawing is not passive, because it stores layout such as the knob's centre and the
 * slider's track height, which the touch mapping then uses. So a test draws before it touches,
 * except where the undrawn state is the point. Colours come from one shared stylist, which the
 * fixture resets around each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "brindle/ui/BRButton.hpp"
#include "brindle/ui/BRPropertyControl.hpp"
#include "brindle/ui/BRRotaryKnob.hpp"
#include "brindle/ui/BRSlider.hpp"
#include "brindle/ui/BRStylist.hpp"
#include "platform/coregraphics/CGRecordingContext.hpp"
#include "platform/coregraphics/UIGraphics.hpp"
#include "platform/testing/UITestDriver.hpp"
#include "platform/uikit/NSStringDrawing.hpp"

namespace {
UIColor rgb(int r, int g, int b) { return UIColor(r / 255.0, g / 255.0, b / 255.0, 1); }

class Controls : public ::testing::Test {
protected:
    void SetUp() override { BRStylist::sharedInstance().resetForTesting(); }
    void TearDown() override { BRStylist::sharedInstance().resetForTesting(); }
};

std::vector<CGRecordedOperation> record(UIView& view, CGSize size = {200, 200}) {
    CGRecordingContext ctx(size);
    // The view draws into the current context, so the scope has to stay alive during the call. No
    // window is needed, and state set by hand can be drawn at once.
    UIGraphicsContextScope scope(ctx);
    view.draw(view.bounds());
    return ctx.operations();
}

std::vector<CGRecordedOperation> only(const std::vector<CGRecordedOperation>& ops, CGRecordedOperation::Kind k) {
    std::vector<CGRecordedOperation> out;
    for (auto& o : ops)
        if (o.kind == k) out.push_back(o);
    return out;
}
}  // namespace

TEST_F(Controls, StylistCycleIsSharedAcrossThemes) {
    auto& s = BRStylist::sharedInstance();
    std::vector<UIColor> got;
    // The theme changes after three colours, and the fourth call carries on with the fourth
    // colour. The cycle holds five, so the sixth call returns the first again.
    for (int i = 0; i < 6; ++i) {
        if (i == 3) s.setTheme(BRTheme::basic);
        got.push_back(s.nextColor());
    }
    EXPECT_EQ(got, (std::vector<UIColor>{rgb(238, 66, 102), rgb(244, 96, 54), rgb(36, 110, 185), rgb(14, 173, 105),
                                         rgb(165, 26, 216), rgb(238, 66, 102)}));
    EXPECT_EQ(s.bgColor(), UIColor::white());
    EXPECT_EQ(s.fontColor(), UIColor::black());
    s.setTheme(BRTheme::midnight);
    EXPECT_NEAR(s.bgColor().cgColor().red, 26 / 255.0, 1e-7);
    EXPECT_EQ(s.fontColor(), UIColor::white());
}

TEST_F(Controls, ValueRuleClampsThenSnaps) {
    struct Case {
        ClosedRange<double> range;
        std::vector<double> discrete;
        double assigned, expected;
    };
    const Case cases[] = {
        {{0, 10}, {1, 3}, 2, 1},    // equal distances: the first wins
        {{0, 10}, {1, 3}, 2.1, 3},
        {{0, 1}, {1, 3}, 2, 1},     // clamped to 1 first
        {{0, 1}, {10}, 0.5, 10},    // the snap may leave the range
        {{0, 10}, {}, 12, 10},
    };
    // For 2.1 the distances to 1 and 3 are 1.1 and 0.9, so the result is 3. In the last row 12 is
    // clamped to 10 and, with an empty list, stays there.
    for (auto& c : cases) {
        BRPropertyControl control("P", 0, c.range, 1, "%0.3f", {}, [](double) {});
        control.setDiscreteValues(c.discrete);
        control.setValue(c.assigned);
        EXPECT_EQ(control.value(), c.expected) << c.assigned;
    }
    BRPropertyControl kept("P", 5, {0, 1}, 1, "%0.3f", {}, [](double) {});
    EXPECT_EQ(kept.value(), 5) << "the constructor's value is stored as given";
    EXPECT_EQ(kept.val(), 5);
    // val() is the position within the range and follows a range change: 5 in 0 to 1 gives 5, and
    // 5 in 0 to 20 gives 0.25.
    kept.setRange({0, 20});
    EXPECT_EQ(kept.value(), 5);
    EXPECT_EQ(kept.val(), 0.25);
    EXPECT_EQ(BRFormatValue("%s%s", 1), "1.000") << "a format that takes no double is refused";
    // -3.25 is exact in binary, so this is a true tie and rounds to the even digit, 2.
    EXPECT_EQ(BRFormatValue("%.1f dB", -3.25), "-3.2 dB");
}

TEST_F(Controls, KnobPositionsFromTouches) {
    UITestDriver driver({400, 400});
    std::vector<double> reported;
    auto knob = std::make_shared<BRRotaryKnob>("Cutoff", 0.5, ClosedRange<double>{0, 1}, 1, "%0.3f", UIColor::red(),
                                               CGRect{0, 0, 200, 200}, [&](double v) { reported.push_back(v); });
    driver.show(knob);
    driver.pump();  // the first draw sets the centre
    ASSERT_EQ(knob->knobCenter, (CGPoint{100, 100}));
    struct Case {
        const char* where;
        CGPoint at;
        double position;
    };
    // Positions are angles about the centre. From left to above is a quarter turn and adds 90 /
    // 220, which ends at 105 / 220, about 0.477. The right half starts at 0.5, so the value steps
    // at the vertical line, and two touches 1e-9 apart in x pin both sides of it.
    const Case cases[] = {{"below", {100, 150}, 0},
                          {"left", {50, 100}, 15.0 / 220},
                          {"above, left half", {100 - 1e-9, 50}, 105.0 / 220},
                          {"above, right half", {100, 50}, 0.5},
                          {"right", {150, 100}, 0.9286}};
    for (auto& c : cases) {
        driver.tap(c.at);
        EXPECT_NEAR(knob->value(), c.position, 1e-4) << c.where;
    }
    // The last tap was at x = 150. Touches that keep this x are not handled, so neither the press
    // nor the move below reports anything.
    std::size_t calls = reported.size();
    driver.down({150, 130});  // only y differs from the last handled touch
    driver.move({150, 160});
    driver.up({150, 160});
    EXPECT_EQ(reported.size(), calls);

    // A taper other than 1 maps a clamped position: no NaN below the knob.
    knob->setTaper(0.5);
    // x moves to 90 so that the touch is handled at all. The raw position is negative, and a
    // negative base with a fractional exponent gives NaN, hence the clamp before the taper.
    driver.tap({90, 160});
    EXPECT_EQ(knob->value(), 0);
    driver.wheel({100, 100}, 0, 2);
    EXPECT_NEAR(knob->value(), 0.02, 1e-12);
    EXPECT_NEAR(reported.back(), 0.02, 1e-12) << "a wheel notch is reported like a drag";
}

TEST_F(Controls, KnobGeometry) {
    BRRotaryKnob knob("Gain", 0.5, {0, 1}, 1, "%0.3f", UIColor::red(), {0, 0, 200, 200}, [](double) {});
    auto ops = record(knob);
    EXPECT_EQ(knob.knobCenter, (CGPoint{100, 100}));
    int lit = 0, unlit = 0;
    for (auto& f : only(ops, CGRecordedOperation::Kind::fill)) {
        CGRect b = f.bounds();
        // Dots are told from the body by their width of 6. Eleven dots sit at 0, 0.1 and so on to
        // 1; with the value at 0.5, the six from 0 to 0.5 are opaque.
        if (std::fabs(b.width() - 6) > 1e-6) continue;
        (f.color().alpha == 1 ? lit : unlit)++;
        EXPECT_NEAR(std::hypot(b.midX() - 100, b.midY() - 100), 88, 1e-6);
    }
    EXPECT_EQ(lit, 6);
    EXPECT_EQ(unlit, 5);

    // Curvature 3 draws as curvature 1.
    auto outline = [&](double k) {
        knob.knobStyle = BRRotaryKnobStyle::polygon(9, k);
        return only(record(knob), CGRecordedOperation::Kind::stroke).front().devicePath;
    };
    EXPECT_EQ(outline(3), outline(1));
    // Without this check the equality above would also pass if curvature had no effect.
    EXPECT_NE(outline(0), outline(1));

    // Fewer than two dots: one at position 0, or none; never a division by zero.
    for (auto [n, dots] : std::vector<std::pair<int, int>>{{1, 1}, {0, 0}, {-3, 0}}) {
        knob.numberOfIndicatorPoints = n;
        int count = 0;
        for (auto& f : only(record(knob), CGRecordedOperation::Kind::fill)) {
            CGRect b = f.bounds();
            EXPECT_FALSE(std::isnan(b.origin.x));
            if (std::fabs(b.width() - 6) < 1e-6) ++count;
        }
        EXPECT_EQ(count, dots) << n;
    }

    // The bubble stays inside the bounds near the top-left corner.
    knob.numberOfIndicatorPoints = 11;
    knob.setIsDragging(true);
    knob.setLastTouch({2, 5});
    // Keeps the test from passing when the filters below match nothing. Dots are 6 wide, under the
    // 6.5 limit, and the body is taller than 40.
    bool found = false;
    for (auto& f : only(record(knob), CGRecordedOperation::Kind::fill)) {
        if (f.color() != knob.knobColor.cgColor()) continue;
        CGRect b = f.bounds();
        if (b.width() < 6.5 || b.height() > 40) continue;  // the bubble, not a dot or the body
        found = true;
        EXPECT_GE(b.minX(), 0);
        EXPECT_GE(b.minY(), 0);
    }
    EXPECT_TRUE(found);
}

TEST_F(Controls, SliderMapping) {
    UITestDriver driver({400, 200});
    std::vector<std::string> calls;
    auto slider = std::make_shared<BRSlider>("Mix", 0, ClosedRange<double>{0, 1}, 1, "%0.2f", UIColor::blue(),
                                             CGRect{0, 0, 200, 60}, [](double) {});
    slider->touchBeganCallback = [&] { calls.push_back("began"); };
    slider->touchEndedCallback = [&] { calls.push_back("ended"); };
    slider->touchCancelledCallback = [&] { calls.push_back("cancelled"); };
    driver.show(slider);
    driver.tap({100, 30});
    // The mapping starts 11.5 in from the left edge: x = 100 gives 88.5 / 188.5, about 0.4695. The
    // tap at x = 5 lies before that start and is clamped to 0.
    EXPECT_NEAR(slider->value(), (100 - 11.5) / (200 - 11.5), 1e-12);
    driver.tap({5, 30});
    EXPECT_EQ(slider->value(), 0);
    driver.down({150, 30});
    driver.window()->cancelAllTouches();
    EXPECT_EQ(calls, (std::vector<std::string>{"began", "ended", "began", "ended", "began", "cancelled"}));
    EXPECT_TRUE(slider->isDragging()) << "a cancellation leaves the drag on";

    // Too small for the layout: a track of height 0 and position 0, never a division by zero.
    BRSlider tiny({0, 0, 11.5, 10});
    auto ops = record(tiny);
    EXPECT_EQ(tiny.sliderHeight, 0);
    tiny.setFrame({0, 0, 11.5, 10});
    UITestDriver small({100, 100});
    // The width equals the 11.5 taken off in the mapping, so the divisor would be 0.
    auto t = std::make_shared<BRSlider>(CGRect{0, 0, 11.5, 10});
    small.show(t);
    small.tap({5, 5});
    EXPECT_EQ(t->val(), 0);
}

TEST_F(Controls, SliderTrackHeightComesFromTheNameRow) {
    // A font size whose line is 24 points high, so a 60-point slider keeps 26 for its track.
    auto lineHeight = [](double size) {
        return NSString("Mix")
            .boundingRect({200, 1e7}, NSStringDrawingOptions::usesLineFragmentOrigin, {UIFont::systemFont(size)})
            .height();
    };
    // Line height grows in proportion to the font size, so one measurement is enough: if size 100
    // measured 120, the size needed would be 24 * 100 / 120 = 20.
    const double fontSize = 24 * 100 / lineHeight(100);
    const double hL = lineHeight(fontSize);
    ASSERT_NEAR(hL, 24, 0.05);

    BRSlider slider("Mix", 0.5, {0, 1}, 1, "%0.2f", UIColor::blue(), {0, 0, 200, 60}, [](double) {});
    slider.setFontSize(fontSize);
    slider.sliderStyle = BRSliderStyle::roundIndicator;
    auto fills = only(record(slider), CGRecordedOperation::Kind::fill);
    // The name row and 10 points of spacing come off the height: 60 - 24 - 10 = 26. The draw sets
    // the field, so it is read after record().
    EXPECT_EQ(slider.sliderHeight, 60 - hL - 10);
    EXPECT_NEAR(slider.sliderHeight, 26, 0.05);
    ASSERT_EQ(fills.size(), 3u);  // track, filled part, indicator
    const double sh = slider.sliderHeight, s = slider.sliderBorderWidth;

    // The round indicator is a circle as wide as the track is high.
    const CGRecordedOperation& indicator = fills[2];
    EXPECT_EQ(indicator.bounds().size, (CGSize{sh, sh}));
    CGRect ib = indicator.bounds();
    EXPECT_TRUE(indicator.devicePath.contains({ib.midX(), ib.midY()}));
    // With a radius of 13, a point 2 in from both sides is 11 * sqrt(2), about 15.6, from the
    // centre and so outside. Corners rounded by 5 would contain it, since 3 * sqrt(2) is about
    // 4.2.
    EXPECT_FALSE(indicator.devicePath.contains({ib.minX() + 2, ib.minY() + 2}));
    // The track's ends are rounded by half its height; the tab style rounds by 5.
    CGPoint nearCorner{s / 2 + 2, 1.5 * s + 2};
    EXPECT_FALSE(fills[0].devicePath.contains(nearCorner));
    slider.sliderStyle = BRSliderStyle::tabIndicator;
    EXPECT_TRUE(only(record(slider), CGRecordedOperation::Kind::fill)[0].devicePath.contains(nearCorner));

    // Before any draw the round indicator has no width: k is half the border.
    UITestDriver driver({300, 100});
    auto fresh = std::make_shared<BRSlider>("Mix", 0, ClosedRange<double>{0, 1}, 1, "%0.2f", UIColor::blue(),
                                            CGRect{0, 0, 200, 60}, [](double) {});
    fresh->sliderStyle = BRSliderStyle::roundIndicator;
    driver.window()->addSubview(fresh);  // not pumped: no draw yet
    // The round indicator takes its width from the track height, which is still 0, so half of the
    // 3-point border is left: 98.5 / 198.5, about 0.496.
    driver.down({100, 30});
    EXPECT_NEAR(fresh->value(), (100 - 1.5) / (200 - 1.5), 1e-12);
    driver.up({100, 30});
    EXPECT_GT(fresh->sliderHeight, 0) << "drawn since";
}

TEST_F(Controls, ButtonPressHighlightAndColours) {
    UITestDriver driver({300, 300});
    int pressed = 0, released = 0;
    auto& s = BRStylist::sharedInstance();
    auto button = std::make_shared<BRButton>("Play", UIColor(0.05, 0.5, 1.0, 1), CGRect{0, 0, 120, 40},
                                             [&](BRButton&) { ++pressed; });
    button->releaseCallback = [&](BRButton&) { ++released; };
    // The constructor draws on the cycle even when a colour is passed, so making a button shifts
    // the colours handed out later.
    EXPECT_EQ(s.nextColor(), rgb(244, 96, 54)) << "the constructor took exactly one colour";
    CGFloat r, g, b, a;
    // Each component is lowered by 0.11, so 0.05 becomes -0.06 and 1.0 becomes 0.89.
    button->highlightedColor().getRed(&r, &g, &b, &a);
    EXPECT_NEAR(r, -0.06, 1e-12);  // not floored
    EXPECT_NEAR(g, 0.39, 1e-12);
    EXPECT_NEAR(b, 0.89, 1e-12);

    driver.show(button);
    driver.down({60, 20});
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(button->transform(), CGAffineTransform::scale(0.98, 0.98));
    driver.window()->cancelAllTouches();
    EXPECT_TRUE(button->isHighlighted()) << "a cancel leaves it pressed";
    EXPECT_EQ(released, 0);
    driver.tap({60, 20});
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(button->transform().isIdentity());

    // Clears any redraw still pending from the touches; otherwise the check after setFont could
    // not tell what had asked for it.
    driver.pump();
    button->setFont(UIFont::systemFont(10));
    EXPECT_FALSE(button->needsDisplay()) << "the font alone does not redraw";
    button->setTitle("Stop");
    EXPECT_TRUE(button->needsDisplay());

    // The highlight is clamped only when drawn; the round style's radius is half the height.
    auto press = std::make_shared<BRButton>(CGRect{0, 0, 100, 40});
    press->setStyle(BRButtonStyle::round);
    auto fills = only(record(*press), CGRecordedOperation::Kind::fill);
    ASSERT_FALSE(fills.empty());
    // The fill is inset by 1.5 on each side: 100 - 3 = 97 and 40 - 3 = 37.
    EXPECT_EQ(fills.front().bounds(), (CGRect{1.5, 1.5, 97, 37}));
}
