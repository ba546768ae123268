#include "tessaline/controls/Stepper.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/coregraphics/CGRecordingContext.hpp"
#include "platform/testing/UITestDriver.hpp"
#include "tessaline/controls/BRVerticalPad.hpp"
#include "tessaline/testing/ControlTesting.hpp"

namespace {
std::vector<std::string> texts(const CGRecordingContext& c) {
    std::vector<std::string> out;
    for (auto& op : c.operations(CGRecordedOperation::Kind::text)) out.push_back(op.text.text);
    return out;
}
}  // namespace

TEST(Stepper, TapsStepWithinTheLimitsAndAlwaysReport) {
    UITestDriver driver{{200, 100}};
    auto s = std::make_shared<Stepper>(CGRect{0, 0, 109, 37});
    std::vector<double> reports;
    s->callback = [&](double v) { reports.push_back(v); };
    s->minValue = -2;
    s->maxValue = 3;
    driver.show(s);
    struct Case {
        double from;
        CGPoint at;
        double to, pressed;
    } cases[] = {
        {0, {10, 15}, -1, 1},    // minus box
        {0, {90, 15}, 1, 2},     // plus box
        {3, {90, 15}, 3, 0},     // at the maximum: unchanged, nothing pressed
        {-2, {10, 15}, -2, 0},   // at the minimum
        {1, {50, 15}, 1, 0},     // between the boxes
        {1, {10, 36}, 1, 0},     // below the minus box's hit area
    };
    for (const auto& c : cases) {
        s->setValue(c.from);
        reports.clear();
        driver.down(c.at, 1);
        EXPECT_EQ(s->value(), c.to) << c.at.x << "," << c.at.y;
        EXPECT_EQ(s->valuePressed, c.pressed);
        EXPECT_EQ(reports, std::vector<double>{c.to}) << "the callback runs on every tap";
        driver.up(c.at, 1);
        EXPECT_EQ(s->valuePressed, 0);
    }

    // The text is the integer part with its sign.
    s->setValue(-2);
    EXPECT_EQ(texts(*recordDrawing(*s)), std::vector<std::string>{"-2"});
    s->setValue(2.7);
    EXPECT_EQ(texts(*recordDrawing(*s)), std::vector<std::string>{"2"});
}

TEST(Stepper, ChannelAndTempoVariants) {
    ChannelStepper channel(CGRect{0, 0, 218, 74});
    EXPECT_EQ(texts(*recordDrawing(channel)), std::vector<std::string>{"∞"});
    channel.setValue(16);
    auto rec = recordDrawing(channel);
    EXPECT_EQ(texts(*rec), std::vector<std::string>{"16"});
    // Drawn into the fixed design frame, whatever the bounds: the text box stays at canvas size.
    auto boxes = rec->operations(CGRecordedOperation::Kind::fill);
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(nearRect(boxes[0].devicePath.boundingBox(), {0.5, 2, 35, 31}, 1e-6));

    UITestDriver driver{{200, 100}};
    auto tempo = makeFromArchive<TempoStepper>(NSCoder().encode("frame", CGRect{0, 0, 82, 77}));
    std::vector<double> reports;
    tempo->callback = [&](double v) { reports.push_back(v); };
    driver.show(tempo);
    EXPECT_EQ(tempo->value(), 120);
    EXPECT_EQ(texts(*recordDrawing(*tempo)), std::vector<std::string>{"120 bpm"});

    // The first drag starts from position 0.5 (210 bpm), not from the position of 120.
    driver.down({40, 15}, 1);
    driver.move({40, 13}, 1);  // 2 points up: 0.51
    EXPECT_EQ(tempo->value(), 213);
    driver.move({40, -200}, 1);
    EXPECT_EQ(tempo->value(), 360) << "a drag past the top gives the maximum";
    driver.up({40, -200}, 1);

    // At the minimum the minus box changes nothing, and a drag begun there moves nothing.
    tempo->setValue(60);
    driver.down({20, 55}, 1);
    EXPECT_EQ(tempo->value(), 60);
    EXPECT_EQ(tempo->valuePressed, 0);
    driver.up({20, 55}, 1);
    tempo->setValue(100);
    driver.down({20, 55}, 2);
    EXPECT_EQ(tempo->valuePressed, 1);
    driver.move({20, 0}, 2);
    EXPECT_EQ(tempo->value(), 99) << "no drag while a box is pressed";
    tempo->setValue(59.4);
    EXPECT_EQ(tempo->value(), 60) << "rounded, then clamped";
}

TEST(BRVerticalPad, TracksTheFingerAndSpringsBack) {
    UITestDriver driver{{100, 300}};
    auto pad = makeFromArchive<BRVerticalPad>(NSCoder().encode("frame", CGRect{0, 0, 60, 200}));
    std::vector<double> reports;
    std::vector<std::tuple<double, bool, bool>> completions;
    pad->callback = [&](double v) { reports.push_back(v); };
    pad->completionHandler = [&](double v, bool ended, bool reset) { completions.emplace_back(v, ended, reset); };
    driver.show(pad);
    ASSERT_TRUE(pad->touchPointView);
    EXPECT_EQ(pad->touchPointView->center(), (CGPoint{30, 100}));

    // The middle reports 0.5 and then 0.501; the marker sits 6 points below the finger.
    driver.down({30, 100}, 1);
    EXPECT_EQ(reports, (std::vector<double>{0.5, 0.501}));
    EXPECT_EQ(pad->touchPointView->center().y, 106);
    // Sliding above the top reports nothing until the finger is back inside.
    reports.clear();
    driver.move({30, -20}, 1);
    EXPECT_TRUE(reports.empty());
    driver.move({30, 50}, 1);
    EXPECT_EQ(reports, std::vector<double>{0.75});
    driver.up({30, 50}, 1);
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0], std::make_tuple(0.75, true, false));

    // A reset moves the state only when its 0.05 s animation has finished.
    pad->resetToPosition(0.5, 0.5);
    EXPECT_EQ(pad->verticalValue(), 0.75);
    driver.advance(0.1);
    ASSERT_EQ(completions.size(), 2u);
    EXPECT_EQ(completions[1], std::make_tuple(0.5, true, true));
    EXPECT_EQ(pad->touchPointView->center().y, 106);

    // A touch at the very top reports 1 and then 1.001.
    reports.clear();
    driver.down({30, 0}, 1);
    EXPECT_EQ(reports, (std::vector<double>{1, 1.001}));
    driver.up({30, 0}, 1);

    // The marker move reports the position itself; values are clamped into the range.
    pad->setVerticalRange({-1, 3});
    reports.clear();
    pad->moveTouchPoint(0.25, true);
    EXPECT_EQ(reports, std::vector<double>{0.25});
    pad->setVerticalRange({0, 1});
    pad->setVerticalValue(5);
    EXPECT_EQ(pad->verticalValue(), 1);
    EXPECT_EQ(pad->y, 1);
}

// The root makes its pads before it sets their frames: the marker follows the frames it gets,
// stays whole inside the pad at the place of its value, and the pad draws its track.
TEST(BRVerticalPad, MarkerFollowsTheFrameItGetsAndStaysInsideAtItsValue) {
    UITestDriver driver{{200, 400}};
    auto pad = makeFromArchive<BRVerticalPad>();
    driver.show(pad);
    ASSERT_TRUE(pad->touchPointView);
    pad->resetToPosition(0.5, 0);  // the mod wheel's rest at the bottom, before any frame
    driver.advance(0.1);
    pad->setFrame({4, 10, 56, 300});
    driver.pump();
    const auto marker = pad->touchPointView;
    const CGFloat side = 52;  // the pad's width less 4, 58 at most
    EXPECT_EQ(marker->bounds().size, (CGSize{side, side}));
    EXPECT_EQ(marker->center(), (CGPoint{28, 300 - side / 2}));
    struct Case {
        double position;
        CGFloat centreY;
    };
    for (const Case c : {Case{0.5, 156}, Case{1, side / 2}, Case{0, 300 - side / 2}, Case{0.25, 231}}) {
        pad->moveTouchPoint(c.position, false);
        EXPECT_EQ(marker->center(), (CGPoint{28, c.centreY})) << c.position;
        EXPECT_TRUE(pad->bounds().contains(marker->frame())) << c.position;
    }
    // A new size keeps the marker at its value.
    pad->setFrame({4, 10, 40, 200});
    driver.pump();
    EXPECT_EQ(marker->center(), (CGPoint{20, 200 - 200 * 0.25 + 6}));
    EXPECT_EQ(marker->bounds().size, (CGSize{36, 36}));

    CGRecordingContext context({200, 400});
    pad->drawHierarchy(context);
    const auto fills = context.operations(CGRecordedOperation::Kind::fill);
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills.front().bounds(), (CGRect{1, 1, 38, 198}));
}
