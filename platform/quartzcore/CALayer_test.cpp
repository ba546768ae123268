/*
 * Renders small layer trees and checks the result through two kinds of context. CGRecordingContext
 * keeps a list of operations with their state and device path, so order, geometry, clip and alpha
 * can be compared directly; CGCairoContext yields pixels for the shadow. A further test moves
 * layers between parents and copies a shape layer.
 */
#include "platform/quartzcore/CALayer.hpp"

#include <gtest/gtest.h>

#include "platform/coregraphics/CGCairoContext.hpp"
#include "platform/coregraphics/CGRecordingContext.hpp"
#include "platform/quartzcore/CAShapeLayer.hpp"

using Kind = CGRecordedOperation::Kind;

namespace {
// Counts its calls and leaves one save open, so the check that gStateDepth is 0 after render holds
// only if renderBody closes it.
struct Content : CALayerDelegate {
    int draws = 0;
    void drawLayer(CALayer&, CGContext& ctx) override {
        ++draws;
        ctx.setFillColor({0, 1, 0, 1});
        ctx.fill({0, 0, 5, 5});
        ctx.saveGState();  // left open: the layer closes it
    }
};
}  // namespace

TEST(CALayer, RendersBackgroundContentSublayersThenBorder) {
    auto root = CALayer::layer();
    root->setFrame({10, 10, 100, 50});
    root->setBackgroundColor(CGColor(1, 0, 0, 1));
    root->setBorderWidth(4);
    root->setBorderColor({0, 0, 1, 1});
    root->setCornerRadius(6);
    Content content;
    root->setDelegate(&content);
    auto child = CAShapeLayer::layer();
    child->setFrame({20, 10, 30, 30});
    child->setAffineTransform(CGAffineTransform::rotationAngle(M_PI / 2));
    child->setPath(CGPath::rect({0, 0, 30, 10}));
    root->addSublayer(child);

    CGRecordingContext ctx;
    // render does not place the layer it is called on, so the root's transform is applied first;
    // without it the boxes below would lose their offset of (10, 10).
    ctx.concatenate(root->transformToSuperlayer());
    root->render(ctx);
    EXPECT_EQ(content.draws, 1);
    EXPECT_EQ(ctx.gStateDepth(), 0);
    const auto& ops = ctx.operations();
    ASSERT_EQ(ops.size(), 4u);
    EXPECT_EQ(ops[0].color(), CGColor(1, 0, 0, 1));                // background
    EXPECT_EQ(ops[0].devicePath.boundingBoxOfPath(), CGRect(10, 10, 100, 50));
    EXPECT_EQ(ops[1].color(), CGColor(0, 1, 0, 1));                // content
    EXPECT_EQ(ops[1].devicePath.boundingBoxOfPath(), CGRect(10, 10, 5, 5));
    // The sublayer turns about its centre (35, 25): its top bar becomes the right column.
    CGRect bar = ops[2].devicePath.boundingBoxOfPath();
    // A quarter turn sends an offset (x, y) from the centre to (-y, x). The bar lies at y offsets
    // -15 to -5, so its x runs from 35 + 5 to 35 + 15 in the root, and the root's own offset adds
    // 10.
    EXPECT_NEAR(bar.minX(), 10 + 40, 1e-9);
    EXPECT_NEAR(bar.maxX(), 10 + 50, 1e-9);
    EXPECT_NEAR(bar.minY(), 10 + 10, 1e-9);
    EXPECT_EQ(ops[3].kind, Kind::stroke);                          // border, inside the bounds
    EXPECT_EQ(ops[3].state.lineWidth, 4);
    // Half of the border width 4 comes off each side: 10 + 2 = 12, 100 - 4 = 96 and 50 - 4 = 46.
    EXPECT_EQ(ops[3].devicePath.boundingBoxOfPath(), CGRect(12, 12, 96, 46));
}

TEST(CALayer, MasksOpacityAndShadow) {
    auto layer = CALayer::layer();
    layer->setBounds({0, 0, 20, 20});
    layer->setPosition({10, 10});
    layer->setBackgroundColor(CGColor(1, 0, 0, 1));
    layer->setOpacity(0.5);
    layer->setShadowOpacity(1);
    layer->setShadowOffset({3, 3});
    CGRecordingContext ctx;
    layer->render(ctx);
    // Opacity and shadow share one group: its opening, the background fill and its closing.
    ASSERT_EQ(ctx.operations().size(), 3u);
    EXPECT_EQ(ctx.operations()[0].kind, Kind::beginLayer);
    EXPECT_EQ(ctx.operations()[0].state.alpha, 0.5);
    ASSERT_TRUE(ctx.operations()[0].state.shadow);
    EXPECT_EQ(ctx.operations()[0].state.shadow->offset, CGSize(3, 3));

    // Clipping to the bounds drops the shadow and clips the sublayers.
    layer->setMasksToBounds(true);
    layer->setOpacity(1);
    auto sub = CAShapeLayer::layer();
    sub->setFrame({10, 10, 40, 40});
    sub->setPath(CGPath::rect({0, 0, 40, 40}));
    layer->addSublayer(sub);
    CGRecordingContext masked;
    layer->render(masked);
    // With opacity back at 1 and the shadow dropped by the mask, no group opens, which leaves the
    // background fill and the sublayer's fill.
    ASSERT_EQ(masked.operations().size(), 2u);
    EXPECT_FALSE(masked.operations()[1].state.shadow);
    // The sublayer reaches to 50 in both directions, but the clip stops it at the parent's 20.
    EXPECT_EQ(masked.operations()[1].state.clipBox, CGRect(0, 0, 20, 20));

    layer->setHidden(true);
    CGRecordingContext hidden;
    layer->render(hidden);
    EXPECT_TRUE(hidden.operations().empty());
}

TEST(CALayer, TreeMovesAndCopies) {
    auto a = CALayer::layer(), b = CALayer::layer(), c = CALayer::layer();
    a->addSublayer(c);
    b->addSublayer(c);  // moved
    EXPECT_TRUE(a->sublayers().empty());
    EXPECT_EQ(c->superlayer(), b);
    c->addSublayer(b);  // an ancestor cannot become a child
    EXPECT_TRUE(c->sublayers().empty());
    auto d = CALayer::layer();
    b->insertSublayer(d, 0);
    EXPECT_EQ(b->sublayers().front(), d);
    c->removeFromSuperlayer();
    EXPECT_EQ(b->sublayers().size(), 1u);
    EXPECT_FALSE(c->superlayer());

    CAShapeLayer shape;
    shape.setPath(CGPath::ellipse({0, 0, 4, 4}));
    shape.setLineWidth(0.5);
    shape.setShadowOffset({1, -1});
    shape.addSublayer(CALayer::layer());
    CAShapeLayer copy(shape);
    EXPECT_EQ(copy.path(), shape.path());
    EXPECT_EQ(copy.lineWidth(), 0.5);
    EXPECT_EQ(copy.shadowOffset(), CGSize(1, -1));
    EXPECT_TRUE(copy.sublayers().empty());
    EXPECT_EQ(copy.action("position"), nullptr);
    EXPECT_EQ(copy.fillColor(), CGColor::black());
    EXPECT_FALSE(copy.strokeColor());
}

TEST(CALayer, RasterShadowFallsFromTheDrawnShape) {
    auto layer = CAShapeLayer::layer();
    layer->setFrame({0, 0, 20, 20});
    layer->setPath(CGPath::rect({0, 0, 10, 10}));
    layer->setFillColor(CGColor(1, 0, 0, 1));
    layer->setShadowOpacity(1);
    layer->setShadowRadius(0);
    layer->setShadowOffset({5, 5});
    CGCairoContext ctx({40, 40}, 1);
    layer->render(ctx);
    // The red square covers 0 to 10 and its unblurred shadow 5 to 15, so (2, 2) is red, (13, 13)
    // shows only shadow, and (17, 2) stays empty though it lies within the layer's frame.
    EXPECT_EQ(ctx.pixel(2, 2), 0xffff0000u);
    EXPECT_EQ(ctx.pixel(13, 13), 0xff000000u);  // the shadow, below right
    EXPECT_EQ(ctx.pixel(17, 2), 0u);
}
