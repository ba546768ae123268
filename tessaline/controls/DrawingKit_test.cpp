/*
 * Checks the canvas mapping by its numbers and the style kits by what they draw. Most kit tests
 * run a drawing call inside recordCalls, then read the recorded fills, strokes, layers and text
 * back with their colour, shadow and transform. Many checks pick an operation by its index, so
 * they depend on the order in which a kit paints. Changing that order in a kit means changing the
 * indices here.
 */
#include "tessaline/controls/DrawingKit.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tessaline/controls/KnobStyleKits.hpp"
#include "tessaline/controls/PickerStyleKits.hpp"
#include "tessaline/controls/StepperStyleKits.hpp"
#include "tessaline/controls/ToggleStyleKits.hpp"
#include "tessaline/testing/ControlTesting.hpp"

using Kind = CGRecordedOperation::Kind;

TEST(ResizingBehavior, MapsTheCanvasCentredOnTheTarget) {
    const CGRect canvas{0, 0, 60, 31};
    struct Case {
        ResizingBehavior behavior;
        CGRect expected;
    } cases[] = {
        {ResizingBehavior::fitInFrame, {30, 0, 60, 31}},
        {ResizingBehavior::fillFrame, {0, -15.5, 120, 62}},
        {ResizingBehavior::stretchToFrame, {0, 0, 120, 31}},
        {ResizingBehavior::centerInFrame, {30, 0, 60, 31}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.behavior.apply(canvas, {0, 0, 120, 31}), c.expected) << c.behavior.rawValue();
        // A target equal to the canvas, or a zero one, takes the early return, so these two hold
        // for the four behaviours alike.
        EXPECT_EQ(c.behavior.apply(canvas, canvas), canvas);
        EXPECT_EQ(c.behavior.apply(canvas, CGRect::zero()), canvas);
        EXPECT_EQ(ResizingBehavior::fromRaw(c.behavior.rawValue()), c.behavior);
    }
    // The factors are 57 / 40 = 1.425 and 57 / 57 = 1; the smaller wins, and the 17 points left
    // over in width are split into 8.5 on each side.
    EXPECT_EQ(ResizingBehavior(ResizingBehavior::fitInFrame).apply({0, 0, 40, 57}, {0, 0, 57, 57}),
              (CGRect{8.5, 0, 40, 57}));
    // The width allows a factor of 1 and the height 2, so the size stays and y becomes 20 + (62 -
    // 31) * 0.5 = 35.5.
    EXPECT_EQ(ResizingBehavior(ResizingBehavior::fitInFrame).apply({5, 5, 60, 31}, {10, 20, 60, 62}),
              (CGRect{10, 35.5, 60, 31}))
        << "the canvas origin never enters the result";
    EXPECT_FALSE(ResizingBehavior::fromRaw(-1));
    EXPECT_FALSE(ResizingBehavior::fromRaw(4));
}

TEST(DrawingKits, ShadowsScaleWithTheSmallerFactor) {
    auto glows = [](CGRect frame, ResizingBehavior r) {
        auto rec = recordCalls({300, 300}, [&] { FlatKnobStyleKit::drawFlatKnob(frame, r, 0.5); });
        std::vector<CGFloat> blurs;
        for (auto& op : rec->operations()) {
            if (op.kind == Kind::fill && op.state.shadow) blurs.push_back(op.state.shadow->blur);
            // A shadow set before a transparency layer is cast when that layer ends, so layer ends
            // are read as well as fills, in drawing order.
            if (op.kind == Kind::endLayer && op.state.shadow) blurs.push_back(op.state.shadow->blur);
        }
        // Each save must have met its restore, or the kit would leak its transform or clip into
        // later drawing.
        EXPECT_EQ(rec->gStateDepth(), 0);
        EXPECT_EQ(rec->unbalancedRestores(), 0);
        return blurs;
    };
    EXPECT_EQ(glows({0, 0, 130, 132}, ResizingBehavior::fitInFrame), (std::vector<CGFloat>{8, 11}));
    EXPECT_EQ(glows({0, 0, 260, 264}, ResizingBehavior::fitInFrame), (std::vector<CGFloat>{16, 22}));
    EXPECT_EQ(glows({0, 0, 65, 66}, ResizingBehavior::fitInFrame), (std::vector<CGFloat>{4, 5.5}));
    // The factors here are 2 across and 1 down, and shadowScale takes the smaller, so the blurs
    // match the unscaled 130 by 132 case.
    EXPECT_EQ(glows({0, 0, 260, 132}, ResizingBehavior::stretchToFrame), (std::vector<CGFloat>{8, 11}))
        << "stretched on one axis, shadows keep their canvas size";
}

TEST(DrawingKits, FlatKnobBarTurnsWithTheValueUnclamped) {
    auto bar = [](CGFloat v) {
        auto rec = recordCalls({130, 132}, [&] { FlatKnobStyleKit::drawFlatKnob({0, 0, 130, 132}, ResizingBehavior::fitInFrame, v); });
        auto fills = rec->operations(Kind::fill);
        // The bar is the second of the two fills; a further fill after it would make back() return
        // the wrong shape.
        EXPECT_EQ(fills.size(), 2u);
        return fills.back();
    };
    // The bar sweeps 240 degrees per unit of value, starting from 240: a value of 0.5 gives 240 +
    // 120 = 360, which is upright.
    struct Case {
        CGFloat value;
        double degrees;
    } cases[] = {{0, 240}, {0.5, 360}, {1, 480}, {1.5, 600}};
    for (const auto& c : cases) {
        auto op = bar(c.value);
        const double turn = std::atan2(op.state.ctm.b, op.state.ctm.a);
        // The angle read from the matrix lies within half a turn of zero, so the expected one is
        // wrapped too: 480 degrees becomes 120. The difference is wrapped again below because plus
        // and minus half a turn are the same direction.
        const double expected = std::remainder(c.degrees * M_PI / 180, 2 * M_PI);
        EXPECT_NEAR(std::remainder(turn - expected, 2 * M_PI), 0, 1e-9) << c.value;
    }
    // 0.5 points up from the centre (64, 65); 0 down-left, 1 down-right; 1.5 looks like 0.
    const CGRect up = bar(0.5).devicePath.boundingBox(), left = bar(0).devicePath.boundingBox(),
                 right = bar(1).devicePath.boundingBox(), again = bar(1.5).devicePath.boundingBox();
    EXPECT_NEAR(up.midX(), 64, 0.1);
    // Device y grows downwards, so a bar lying wholly above the centre has its largest y below 65.
    EXPECT_LT(up.maxY(), 65);
    EXPECT_LT(left.midX(), 64);
    EXPECT_GT(left.midY(), 65);
    EXPECT_GT(right.midX(), 64);
    EXPECT_GT(right.midY(), 65);
    EXPECT_TRUE(nearRect(again, left, 1e-6));
}

TEST(DrawingKits, SliderThumbStaysWithinItsLimits) {
    // The thumb's centre is the slider position limited to 0 to 132, plus 13.5: 66 gives 79.5,
    // while -10 gives 13.5 and 140 gives 145.5. A NaN position is expected at the upper limit.
    struct Case {
        CGFloat sliderY, centre;
    } cases[] = {{-10, 13.5}, {140, 145.5}, {66, 79.5}, {CGFloat(NAN), 145.5}};
    for (const auto& c : cases) {
        auto rec = recordCalls({42, 160}, [&] {
            SliderStyleKit::drawVerticalSlider({0, 0, 42, 160}, ResizingBehavior::fitInFrame, c.sliderY, 0, 132);
        });
        bool found = false;
        for (auto& op : rec->operations(Kind::fill)) {
            CGRect b = op.devicePath.boundingBox();
            // The thumb is told from the other fills by its size, 32 by 3, and the found flag
            // keeps the test from passing when nothing matches.
            if (std::fabs(b.width() - 32) < 1e-9 && std::fabs(b.height() - 3) < 1e-9) {
                EXPECT_DOUBLE_EQ(b.midY(), c.centre) << c.sliderY;
                found = true;
            }
        }
        EXPECT_TRUE(found);
        EXPECT_EQ(rec->operations(Kind::gradient).size(), 1u);
        // The inner shadow cuts its shape out of a layer with source-out.
        bool sourceOut = false;
        for (auto& op : rec->operations(Kind::endLayer)) sourceOut |= op.state.blendMode == CGBlendMode::sourceOut;
        EXPECT_TRUE(sourceOut);
    }
}

TEST(DrawingKits, LitSegmentsNeedExactValues) {
    const CGColor pressed{0.369, 0.369, 0.388, 1}, normal{0.243, 0.243, 0.263, 1};
    auto boxes = [](CGFloat pressedValue) {
        auto rec = recordCalls({109, 37}, [&] {
            StepperStyleKit::drawStepper({0, 0, 109, 37}, ResizingBehavior::fitInFrame, pressedValue, "3");
        });
        auto fills = rec->operations(Kind::fill);
        // The first two fills are the left and right boxes, painted before anything else that
        // fills.
        return std::pair{fills.at(0).color(), fills.at(1).color()};
    };
    // Only exactly 1 or 2 lights a box; 1.5 lies between them and lights neither.
    struct Case {
        CGFloat value;
        CGColor left, right;
    } cases[] = {{0, normal, normal}, {1, pressed, normal}, {2, normal, pressed}, {1.5, normal, normal}};
    for (const auto& c : cases) {
        auto [l, r] = boxes(c.value);
        EXPECT_TRUE(sameColour(l, c.left) && sameColour(r, c.right)) << c.value;
    }

    for (CGFloat v : {0.5, 3.0, -1.0}) {
        auto rec = recordCalls({109, 37}, [&] {
            ArpDirectionStyleKit::drawArpDirectionButton({0, 0, 109, 37}, ResizingBehavior::fitInFrame, v);
        });
        auto fills = rec->operations(Kind::fill);
        // The fills are indexed below, so a wrong count has to stop the test here.
        ASSERT_EQ(fills.size(), 7u) << "three boxes, four arrows";
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(sameColour(fills[i].color(), CGColor(0.2, 0.2, 0.2, 1))) << v;
        // The shape fillArrow draws is 7 wide and 2h high. A quarter turn makes it 2h wide and 7
        // high, so 11 by 7 corresponds to h = 5.5.
        EXPECT_TRUE(nearRect(fills[3].devicePath.boundingBox(), {83, 14, 11, 7}, 1e-9)) << "the right box's down arrow";
    }
}

TEST(DrawingKits, LFOPickerLaysOutInFractionsOfItsFrame) {
    EXPECT_EQ(LFOPickerStyleKit::groupRect({0, 0, 100, 40}), (CGRect{1, 1, 98, 38}));
    // The glyph changes at each third, and a boundary belongs to the glyph after it: 1/3 is
    // already square and 2/3 already the rising sawtooth. Exactly 1 is the falling sawtooth,
    // beyond 1 nothing is lit, and a negative fraction still gives sine.
    struct Case {
        CGFloat fraction;
        LFOPickerStyleKit::Glyph glyph;
    } cases[] = {
        {0, LFOPickerStyleKit::sine},          {0.3, LFOPickerStyleKit::sine},
        {1.0 / 3, LFOPickerStyleKit::square},  {0.6, LFOPickerStyleKit::square},
        {2.0 / 3, LFOPickerStyleKit::risingSawtooth}, {1, LFOPickerStyleKit::fallingSawtooth},
        {1.2, LFOPickerStyleKit::none},        {-0.5, LFOPickerStyleKit::sine},
        {CGFloat(NAN), LFOPickerStyleKit::none},
    };
    for (const auto& c : cases) EXPECT_EQ(LFOPickerStyleKit::litGlyph(c.fraction), c.glyph) << c.fraction;

    const CGColor lit{0.455, 0.624, 0.725, 1};
    auto rec = recordCalls({100, 40}, [] { LFOPickerStyleKit::drawLFOWaveformPicker({0, 0, 100, 40}, 0.6); });
    auto strokes = rec->operations(Kind::stroke);
    ASSERT_EQ(strokes.size(), 4u);  // square, falling, rising, sine
    // The fraction 0.6 selects square, which is stroked first, so the first stroke is lit and the
    // last, sine, is not.
    EXPECT_TRUE(sameColour(strokes[0].color(), lit));
    EXPECT_FALSE(sameColour(strokes[3].color(), lit));
    EXPECT_EQ(strokes[0].state.lineWidth, 2);
    const CGPoint start = strokes[0].devicePath.elements().front().points[0];
    EXPECT_NEAR(start.x, 32.63, 0.005);
    EXPECT_NEAR(start.y, 20.90, 0.005);
    EXPECT_EQ(rec->gStateDepth(), 0);
}

TEST(DrawingKits, ColoursMixComponentWiseAndKitsNeedAContext) {
    EXPECT_EQ(mixed(UIColor(1, 0, 0, 1), UIColor(0, 0, 1, 0), 0.5), UIColor(0.5, 0, 0.5, 0.5));
    // Outside a drawing pass nothing is drawn and nothing breaks.
    FlatKnobStyleKit::drawFlatKnob({0, 0, 10, 10}, ResizingBehavior::fitInFrame, 0.5);
    LFOPickerStyleKit::drawLFOWaveformPicker({0, 0, 10, 10}, 0.5);
    SynthWaveKit::drawSynthWavePicker(1);

    // A switch off and on differs only in the knob's offset; text buttons use their kit font.
    auto knobAt = [](bool on) {
        auto rec = recordCalls({60, 31}, [&] { ToggleSwitchStyleKit::drawToggleSwitch({0, 0, 60, 31}, ResizingBehavior::fitInFrame, on); });
        // Fill 1 is the knob, whose left edge moves 20 points, from 3 to 23, when the switch is
        // on.
        return rec->operations(Kind::fill).at(1).devicePath.boundingBox().minX();
    };
    EXPECT_DOUBLE_EQ(knobAt(false), 3);
    EXPECT_DOUBLE_EQ(knobAt(true), 23);
    auto text = recordCalls({70, 34}, [] {
        TopUIButtonStyleKit::drawUIButton({0, 0, 70, 34}, ResizingBehavior::fitInFrame, true, "Main", 13,
                                          UIColor(0.341, 0.349, 0.345, 1));
    });
    auto runs = text->operations(Kind::text);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text.fontName, "AvenirNext-Regular");
    EXPECT_TRUE(sameColour(text->operations(Kind::fill)[0].color(), CGColor(0.341, 0.349, 0.345, 1)));
}
