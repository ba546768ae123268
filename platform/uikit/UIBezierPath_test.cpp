/*
 * Checks path geometry, the painting of paths and colour conversion. Geometry is tested on the
 * paths alone, through bounds and hit tests at points chosen to fall just inside or outside a
 * curve. Painting goes into a recording context, whose operations keep the graphics state they
 * were made with, so colours, line attributes and clip can be read back afterwards. The colour
 * test needs no context.
 */
#include "platform/uikit/UIBezierPath.hpp"

#include <gtest/gtest.h>

#include "platform/coregraphics/CGRecordingContext.hpp"
#include "platform/coregraphics/UIGraphics.hpp"
#include "platform/uikit/UIColor.hpp"

TEST(UIBezierPath, ShapesBoundsAndHitTests) {
    EXPECT_EQ(UIBezierPath::ovalIn({10, 10, 40, 20}).bounds(), CGRect(10, 10, 40, 20));
    EXPECT_TRUE(UIBezierPath::ovalIn({0, 0, 40, 40}).contains({20, 20}));
    // (2, 2) is in the bounding box but about 25.5 from the centre (20, 20), beyond the radius of
    // 20.
    EXPECT_FALSE(UIBezierPath::ovalIn({0, 0, 40, 40}).contains({2, 2}));
    // Only the top-left corner rounded.
    auto tab = UIBezierPath::roundedRect({0, 0, 40, 40}, UIRectCorner::topLeft, {10, 10});
    // The corner's arc is centred on (10, 10); (1, 1) is about 12.7 away, so it is cut off. The
    // next two points sit in corners left square.
    EXPECT_FALSE(tab.contains({1, 1}));
    EXPECT_TRUE(tab.contains({39, 1}));
    EXPECT_TRUE(tab.contains({1, 39}));
    auto pill = UIBezierPath::roundedRect({0, 0, 100, 20}, 50);  // clamped to 10
    // With a radius of 10 the top edge is straight from x = 10 to 90, so (15, 1) is inside.
    // Unclamped corners 50 wide and 10 high would leave it out.
    EXPECT_TRUE(pill.contains({15, 1}));
    EXPECT_FALSE(pill.contains({1, 1}));
    EXPECT_EQ(UIBezierPath().bounds(), CGRect::zero());

    // Clockwise on screen: from 0 through π/2 (down).
    auto arc = UIBezierPath::arc({0, 0}, 10, 0, M_PI, true);
    // The half circle passes through (0, 10); run the other way it would pass through (0, -10) and
    // maxY would be about 0. boundingBoxOfPath measures the curve itself, without control points.
    EXPECT_NEAR(arc.cgPath().boundingBoxOfPath().maxY(), 10, 1e-3);

    UIBezierPath curve;
    curve.move({0, 0});
    curve.addCurve({30, 0}, {10, 20}, {20, -20});
    curve.addQuadCurve({40, 0}, {35, 5});
    curve.addLine({40, 10});
    curve.close();
    // The top, -20, comes from control point (20, -20) and the bottom, 20, from (10, 20); the
    // curve itself reaches neither.
    EXPECT_EQ(curve.bounds(), CGRect(0, -20, 40, 40));  // control points included
}

TEST(UIBezierPath, FillAndStrokeUseTheContextColoursAndTheirOwnLine) {
    UIBezierPath::ovalIn({0, 0, 1, 1}).fill();  // no context: nothing
    CGRecordingContext ctx;
    UIGraphicsContextScope scope(ctx);
    UIColor::red().setFill();
    UIColor::blue().setStroke();
    // A radius of half the side makes a circle, 140 wide and centred on 30 + 70 = 100.
    auto path = UIBezierPath::roundedRect({30, 30, 140, 140}, 70);
    path.setLineWidth(8);
    path.setLineCapStyle(CGLineCap::round);
    path.fill();
    path.stroke();
    path.fill(CGBlendMode::multiply, 0.5);
    ASSERT_EQ(ctx.operations().size(), 3u);
    const auto& fill = ctx.operations()[0];
    const auto& stroke = ctx.operations()[1];
    EXPECT_EQ(fill.color(), CGColor(1, 0, 0, 1));
    EXPECT_EQ(stroke.color(), CGColor(0, 0, 1, 1));
    EXPECT_EQ(stroke.state.lineWidth, 8);
    EXPECT_EQ(stroke.state.lineCap, CGLineCap::round);
    EXPECT_EQ(ctx.operations()[2].state.blendMode, CGBlendMode::multiply);
    EXPECT_EQ(ctx.operations()[2].state.alpha, 0.5);
    CGRect circle = fill.bounds();
    EXPECT_NEAR(circle.midX(), 100, 1e-9);
    EXPECT_NEAR(circle.width(), 140, 1e-9);
    // The stroke's line attributes do not stay on the context.
    EXPECT_EQ(ctx.state().lineWidth, 1);
    // Depth 0 shows that the saves made by stroke() and the blending fill were matched by
    // restores.
    EXPECT_EQ(ctx.gStateDepth(), 0);

    UIBezierPath(CGRect(0, 0, 10, 10)).addClip();
    ctx.fill({0, 0, 100, 100});
    // The fill covers 100 × 100, but the clip left behind by addClip() limits it to 10 × 10.
    EXPECT_EQ(ctx.operations().back().state.clipBox, CGRect(0, 0, 10, 10));
}

TEST(UIColor, ComponentsWhiteHsbAndAlpha) {
    CGFloat r, g, b, a;
    ASSERT_TRUE(UIColor(0.05, 0.5, 1.2, 0.3).getRed(&r, &g, &b, &a));
    EXPECT_EQ(r, 0.05);
    EXPECT_EQ(b, 1.2);  // kept unclamped
    UIColor negative(-0.06, 0, 0, 1);
    ASSERT_TRUE(negative.getRed(&r, &g, &b, &a));
    EXPECT_EQ(r, -0.06);
    EXPECT_EQ(UIColor::white(0.3, 1).cgColor(), CGColor(0.3, 0.3, 0.3, 1));
    EXPECT_EQ(UIColor::red().withAlphaComponent(0.2), UIColor(1, 0, 0, 0.2));
    struct Hsb {
        CGFloat h, s, v;
        CGColor rgb;
    };
    // Hue is a fraction of a full turn: 1/3 is green, 2/3 blue. The last row has saturation 0, so
    // its hue has no effect and the result is a grey of 0.7.
    const Hsb cases[] = {{0, 1, 1, {1, 0, 0, 1}}, {1.0 / 3, 1, 1, {0, 1, 0, 1}}, {2.0 / 3, 1, 0.5, {0, 0, 0.5, 1}},
                         {0.5, 0, 0.7, {0.7, 0.7, 0.7, 1}}};
    for (const auto& c : cases) {
        CGColor got = UIColor::hsb(c.h, c.s, c.v, 1).cgColor();
        EXPECT_NEAR(got.red, c.rgb.red, 1e-9);
        EXPECT_NEAR(got.green, c.rgb.green, 1e-9);
        EXPECT_NEAR(got.blue, c.rgb.blue, 1e-9);
        CGFloat h, s, v;
        UIColor(got).getHue(&h, &s, &v, &a);
        // Value and saturation are compared on the way back, hue is not: a grey has no hue to
        // recover.
        EXPECT_NEAR(v, c.v, 1e-9);
        EXPECT_NEAR(s, c.s, 1e-9);
    }
}
