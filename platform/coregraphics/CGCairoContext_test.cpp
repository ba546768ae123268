/*
 * Draws small scenes through the public drawing calls and reads single device pixels back, so the
 * base class's state handling and the Cairo painting are checked together. Each scene gets its own
 * context, which starts transparent, so a clear pixel means that nothing was left there. A probe
 * must lie inside the surface, because `pixel` also answers 0 outside it.
 */
#include "platform/coregraphics/CGCairoContext.hpp"

#include <gtest/gtest.h>

namespace {
constexpr std::uint32_t kRed = 0xffff0000, kBlue = 0xff0000ff, kClear = 0;
std::uint32_t alphaOf(std::uint32_t p) { return p >> 24; }
}  // namespace

TEST(CGCairoContext, FillsInDeviceSpaceAndRotatesClockwise) {
    CGCairoContext ctx({100, 100}, 2);
    ctx.setFillColor({1, 0, 0, 1});
    ctx.fill({0, 0, 10, 10});
    EXPECT_EQ(ctx.pixelWidth(), 200);
    // At scale 2 the 10-point square covers device pixels 0 to 19, so 19 is its last column and 21
    // lies outside.
    EXPECT_EQ(ctx.pixel(19, 19), kRed);
    EXPECT_EQ(ctx.pixel(21, 5), kClear);
    // A bar pointing right, turned a quarter clockwise about (50, 50), points down.
    ctx.setFillColor({0, 0, 1, 1});
    ctx.translateBy(50, 50);
    ctx.rotate(M_PI / 2);
    ctx.fill({0, -1, 30, 2});
    EXPECT_EQ(ctx.pixel(100, 150), kBlue);
    // This pixel would be blue after a counterclockwise turn, and (150, 100) would be blue with no
    // turn at all.
    EXPECT_EQ(ctx.pixel(100, 50), kClear);
    EXPECT_EQ(ctx.pixel(150, 100), kClear);
}

TEST(CGCairoContext, ShadowOffsetIgnoresTheTransformAndZeroSwitchesItOff) {
    // A 5 × 5 square scaled by 4 covers device pixels 8…28; its shadow is 10 px to the right.
    auto draw = [](CGSize offset, CGFloat blur) {
        auto ctx = std::make_unique<CGCairoContext>(CGSize(100, 40), 1);
        ctx->scaleBy(4, 4);
        ctx->setShadow(offset, blur, CGColor(0, 0, 1, 1));
        ctx->setFillColor({1, 0, 0, 1});
        ctx->fill({2, 2, 5, 5});
        return ctx;
    };
    auto sharp = draw({10, 0}, 0);
    EXPECT_EQ(sharp->pixel(20, 15), kRed);
    // The shadow covers 18…38, so 33 is past the square's edge at 28 but still in the shadow.
    EXPECT_EQ(sharp->pixel(33, 15), kBlue);
    EXPECT_EQ(sharp->pixel(39, 15), kClear);  // 40 px away if the transform had scaled it

    auto off = draw({0, 0}, 0);
    EXPECT_EQ(off->pixel(30, 15), kClear);
    EXPECT_EQ(off->pixel(20, 15), kRed);

    auto glow = draw({0, 0}, 8);
    // Blur 8 means a standard deviation of 4 px. The probes lie about 1 and 6 px past the edge at
    // 28, so the alpha must fall between them.
    std::uint32_t near = alphaOf(glow->pixel(29, 18)), far = alphaOf(glow->pixel(34, 18));
    EXPECT_GT(near, 0u);
    EXPECT_GT(near, far);
    EXPECT_EQ(glow->pixel(60, 18), kClear);
}

TEST(CGCairoContext, SourceOutActsUnderTheShapeOnly) {
    CGCairoContext ctx({30, 10}, 1);
    ctx.beginTransparencyLayer();
    ctx.setFillColor({1, 0, 0, 1});
    ctx.fill({0, 0, 20, 10});
    ctx.setBlendMode(CGBlendMode::sourceOut);
    ctx.setFillColor({0, 0, 1, 1});
    // Source-out keeps the source where the destination is transparent. Blue therefore survives in
    // 20…30 and erases the red in 10…20, leaving nothing there.
    ctx.fill({10, 0, 20, 10});
    ctx.endTransparencyLayer();
    EXPECT_EQ(ctx.pixel(5, 5), kRed);  // outside the blue square: untouched
    EXPECT_EQ(ctx.pixel(15, 5), kClear);
    EXPECT_EQ(ctx.pixel(25, 5), kBlue);
}

TEST(CGCairoContext, LayerAlphaAppliesOnceToTheWhole) {
    CGCairoContext ctx({20, 10}, 1);
    ctx.setAlpha(0.5);
    ctx.beginTransparencyLayer();
    ctx.setFillColor({1, 0, 0, 1});
    ctx.fill({0, 0, 20, 10});
    ctx.fill({0, 0, 10, 10});  // overlapping draws inside do not darken
    ctx.endTransparencyLayer();
    // Half of 255 is 127.5, so a tolerance of 1 accepts either rounding. Alpha applied to each
    // fill would give about 191 here, where two overlap.
    EXPECT_NEAR(double(alphaOf(ctx.pixel(5, 5))), 128, 1);
    EXPECT_NEAR(double(alphaOf(ctx.pixel(15, 5))), 128, 1);
}

TEST(CGCairoContext, GradientsWithRepeatedStopsAndNoExtension) {
    auto g = CGGradient::create(CGColorSpaceCreateDeviceRGB(),
                                {{1, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}},
                                std::vector<CGFloat>{0, 0.5, 0.5, 1});
    ASSERT_TRUE(g);
    CGCairoContext ctx({100, 20}, 1);
    ctx.drawLinearGradient(*g, {20, 0}, {80, 0}, CGGradientDrawingOptions::none);
    // The axis runs from 20 to 80, which puts location 0.5 at x = 50, between the two probes.
    EXPECT_EQ(ctx.pixel(45, 10), kRed);
    EXPECT_EQ(ctx.pixel(55, 10), kBlue);  // a hard edge at the repeated location
    EXPECT_EQ(ctx.pixel(10, 10), kClear);
    EXPECT_EQ(ctx.pixel(90, 10), kClear);

    CGCairoContext before({100, 20}, 1);
    before.drawLinearGradient(*g, {20, 0}, {80, 0}, CGGradientDrawingOptions::drawsBeforeStartLocation);
    EXPECT_EQ(before.pixel(10, 10), kRed);
    EXPECT_EQ(before.pixel(90, 10), kClear);

    // Exactly at a repeated location the later stop gives the colour.
    EXPECT_EQ(g->colorAt(0.5), CGColor(0, 0, 1, 1));
    EXPECT_FALSE(CGGradient::create(nullptr, {{1, 0, 0, 1}}, std::vector<CGFloat>{0, 1}));
}

TEST(CGCairoContext, ClipAndClear) {
    CGCairoContext ctx({20, 20}, 1);
    ctx.saveGState();
    ctx.clip(CGRect(0, 0, 10, 20));
    ctx.setFillColor({1, 0, 0, 1});
    ctx.fill({0, 0, 20, 20});
    ctx.restoreGState();
    EXPECT_EQ(ctx.pixel(5, 5), kRed);
    EXPECT_EQ(ctx.pixel(15, 5), kClear);
    // The restore has dropped the clip but not the pixels painted under it.
    ctx.clear({0, 0, 5, 5});
    EXPECT_EQ(ctx.pixel(2, 2), kClear);
    EXPECT_EQ(ctx.pixel(7, 7), kRed);
}
