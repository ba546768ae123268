/*
 * Drives a recording context through the public drawing calls and inspects the recorded
 * operations, covering transforms, save and restore, shadows, transparency layers and clips.
 * Expected values in device space include the base scale given to the constructor, while those in
 * user space do not.
 */
#include "platform/coregraphics/CGRecordingContext.hpp"

#include <gtest/gtest.h>

using Kind = CGRecordedOperation::Kind;

TEST(CGRecordingContext, RecordsEachOperationWithItsTransformAndState) {
    CGRecordingContext ctx({200, 200}, 2);
    ctx.saveGState();
    ctx.translateBy(10, 20);
    ctx.rotate(M_PI / 2);
    ctx.addRect({0, 0, 30, 5});
    ctx.setFillColor({1, 0, 0, 1});
    ctx.setAlpha(0.5);
    ctx.fillPath();
    ctx.restoreGState();
    ctx.setLineWidth(3);
    ctx.stroke({1, 2, 3, 4});

    ASSERT_EQ(ctx.operations().size(), 2u);
    // Both operations are already recorded, so this reference into the list stays valid; a further
    // drawing call could move it.
    const auto& fill = ctx.operations()[0];
    EXPECT_EQ(fill.kind, Kind::fill);
    EXPECT_EQ(fill.color(), CGColor(1, 0, 0, 1));
    EXPECT_EQ(fill.state.alpha, 0.5);
    // Mapping the device path back through the saved transform gives the rectangle as it was
    // added, 30 wide and unrotated.
    CGRect user = fill.bounds();
    EXPECT_NEAR(user.minX(), 0, 1e-9);
    EXPECT_NEAR(user.width(), 30, 1e-9);
    // Device space: base scale 2, then a clockwise quarter turn at (10, 20).
    CGRect device = fill.devicePath.boundingBoxOfPath();
    // The turn takes the 30 by 5 rectangle to x -5 to 0 and y 0 to 30, the translation to x 5 to
    // 10 and y 20 to 50, and the base scale doubles that.
    EXPECT_NEAR(device.minX(), 10, 1e-9);
    EXPECT_NEAR(device.maxX(), 20, 1e-9);
    EXPECT_NEAR(device.minY(), 40, 1e-9);
    EXPECT_NEAR(device.maxY(), 100, 1e-9);

    const auto& stroke = ctx.operations()[1];
    EXPECT_EQ(stroke.kind, Kind::stroke);
    EXPECT_EQ(stroke.state.lineWidth, 3);
    EXPECT_EQ(stroke.state.alpha, 1);  // restored
    EXPECT_EQ(stroke.bounds(), CGRect(1, 2, 3, 4));
    // Filling used up the current path, and stroking a rectangle left none behind.
    EXPECT_TRUE(ctx.isPathEmpty());
}

TEST(CGRecordingContext, RestoresBalanceAndIgnoreExtraRestores) {
    CGRecordingContext ctx;
    ctx.setLineWidth(7);
    ctx.saveGState();
    ctx.saveGState();
    ctx.setLineWidth(2);
    EXPECT_EQ(ctx.gStateDepth(), 2);
    ctx.restoreGState();
    ctx.restoreGState();
    ctx.restoreGState();  // one too many
    EXPECT_EQ(ctx.gStateDepth(), 0);
    // The extra restore is counted and leaves the depth at 0 and the line width at 7.
    EXPECT_EQ(ctx.unbalancedRestores(), 1);
    EXPECT_EQ(ctx.state().lineWidth, 7);
}

TEST(CGRecordingContext, ShadowIsInBaseSpaceAndSwitchedOffByZeroOffsetAndBlur) {
    struct Case {
        CGFloat baseScale, userScale;
        CGSize offset;
        CGFloat blur, alpha;
        bool on;
        CGSize deviceOffset;
        CGFloat deviceBlur;
    };
    const Case cases[] = {
        {1, 4, {2, 3}, 5, 1, true, {2, 3}, 5},      // the transform does not scale it
        {2, 4, {2, 3}, 5, 1, true, {4, 6}, 10},     // the screen's scale does
        {1, 1, {0, 0}, 0, 1, false, {}, 0},         // zero offset and blur: off
        {1, 1, {0, 0}, 6, 1, true, {0, 0}, 6},      // a glow
        {1, 1, {1, 1}, 2, 0, false, {}, 0},         // invisible colour: off
    };
    for (const auto& c : cases) {
        CGRecordingContext ctx({100, 100}, c.baseScale);
        ctx.scaleBy(c.userScale, c.userScale);
        ctx.setShadow(c.offset, c.blur, CGColor(0, 0, 0, c.alpha));
        ctx.fill({0, 0, 1, 1});
        const auto& st = ctx.operations().at(0).state;
        // Stops here on a mismatch, because the checks below dereference the shadow.
        ASSERT_EQ(st.shadow.has_value(), c.on) << c.blur;
        if (!c.on) continue;
        EXPECT_EQ(st.shadow->offset, c.deviceOffset);
        EXPECT_EQ(st.shadow->blur, c.deviceBlur);
    }
}

TEST(CGRecordingContext, TransparencyLayersResetAndRestoreTheState) {
    CGRecordingContext ctx;
    ctx.setAlpha(0.4);
    ctx.setBlendMode(CGBlendMode::sourceOut);
    ctx.setShadow({1, 1}, 2);
    ctx.beginTransparencyLayer();
    ctx.translateBy(5, 5);
    ctx.saveGState();  // left open: closed with the layer
    ctx.fill({0, 0, 1, 1});
    ctx.endTransparencyLayer();
    ctx.fill({0, 0, 1, 1});

    const auto& ops = ctx.operations();
    // The list is begin layer, inner fill, end layer, outer fill.
    ASSERT_EQ(ops.size(), 4u);
    EXPECT_EQ(ops[0].kind, Kind::beginLayer);
    EXPECT_EQ(ops[1].state.alpha, 1);
    EXPECT_FALSE(ops[1].state.shadow);
    EXPECT_EQ(ops[1].state.blendMode, CGBlendMode::normal);
    EXPECT_EQ(ops[1].state.layerDepth, 1);
    EXPECT_EQ(ops[2].kind, Kind::endLayer);
    EXPECT_EQ(ops[2].state.alpha, 0.4);  // composited with the state it began in
    EXPECT_TRUE(ops[2].state.shadow);
    EXPECT_EQ(ops[3].state.blendMode, CGBlendMode::sourceOut);
    EXPECT_EQ(ops[3].bounds(), CGRect(0, 0, 1, 1));  // the translation inside did not leak
    // The save left open inside the layer no longer counts once the layer has ended.
    EXPECT_EQ(ctx.gStateDepth(), 0);
}

TEST(CGRecordingContext, ClipsIntersectInDeviceSpace) {
    CGRecordingContext ctx({100, 100}, 2);
    EXPECT_EQ(ctx.boundingBoxOfClipPath(), CGRect(0, 0, 100, 100));
    // In device space this is 20 to 120 on each axis, and the ellipse below spans 80 to 160, so
    // their boxes share 80 to 120.
    ctx.clip(CGRect(10, 10, 50, 50));
    ctx.addEllipse({40, 40, 40, 40});
    ctx.clip();
    ctx.fill({0, 0, 100, 100});
    const auto& st = ctx.operations().at(0).state;
    ASSERT_TRUE(st.clipBox);
    EXPECT_NEAR(st.clipBox->minX(), 80, 1e-6);
    EXPECT_NEAR(st.clipBox->maxX(), 120, 1e-6);
    // Both clips are kept one by one, next to their combined box.
    EXPECT_EQ(st.clips.size(), 2u);
    // The device width of 40 divided by the base scale of 2.
    EXPECT_NEAR(ctx.boundingBoxOfClipPath().width(), 20, 1e-6);
}
