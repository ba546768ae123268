/*
 * Checks the geometry types against small hand-worked values: how rectangles are read and
 * combined, and how affine transforms compose and invert. Points and rectangles that come out of
 * arithmetic go through the two near-equality helpers, while plain edge reads are compared
 * exactly.
 */
#include "platform/coregraphics/CGGeometry.hpp"

#include <gtest/gtest.h>

#include "platform/coregraphics/CGAffineTransform.hpp"

namespace {
void expectRect(const CGRect& r, CGFloat x, CGFloat y, CGFloat w, CGFloat h) {
    // The slack absorbs rounding such as cos(M_PI / 2), which is tiny but not zero.
    EXPECT_NEAR(r.origin.x, x, 1e-9);
    EXPECT_NEAR(r.origin.y, y, 1e-9);
    EXPECT_NEAR(r.size.width, w, 1e-9);
    EXPECT_NEAR(r.size.height, h, 1e-9);
}
void expectPoint(CGPoint p, CGFloat x, CGFloat y) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}
}  // namespace

TEST(CGGeometry, NegativeSizesReadStandardized) {
    CGRect r(10, 20, -4, -6);
    // A width of -4 from x = 10 covers 6 to 10, so the origin is the right edge here.
    EXPECT_EQ(r.minX(), 6);
    EXPECT_EQ(r.maxX(), 10);
    EXPECT_EQ(r.midX(), 8);
    EXPECT_EQ(r.minY(), 14);
    EXPECT_EQ(r.maxY(), 20);
    EXPECT_EQ(r.width(), 4);
    EXPECT_EQ(r.height(), 6);
    expectRect(r.standardized(), 6, 14, 4, 6);
    EXPECT_TRUE(CGRect::zero().isEmpty());
    EXPECT_EQ(CGRect::zero(), CGRect(0, 0, 0, 0));
}

TEST(CGGeometry, RectangleOperations) {
    CGRect a(0, 0, 10, 10), b(5, 5, 10, 10), c(20, 20, 1, 1);
    expectRect(a.intersection(b), 5, 5, 5, 5);
    EXPECT_TRUE(a.intersection(c).isNull());
    expectRect(a.unionWith(c), 0, 0, 21, 21);
    expectRect(a.insetBy(2, 3), 2, 3, 6, 4);
    // Taking 6 off both sides of a width of 10 leaves -2, which gives the null rectangle.
    EXPECT_TRUE(a.insetBy(6, 0).isNull());
    expectRect(CGRect(0.5, 0.2, 1, 1).integral(), 0, 0, 2, 2);
    EXPECT_TRUE(a.contains(CGPoint(0, 0)));
    EXPECT_FALSE(a.contains(CGPoint(10, 5)));  // the max edge is outside
}

TEST(CGAffineTransform, PositiveAnglesTurnClockwiseOnScreen) {
    // x right, y down: right turns to down.
    expectPoint(CGPoint(1, 0).applying(CGAffineTransform::rotationAngle(M_PI / 2)), 0, 1);
    // The new step applies first: scale, then translate.
    auto t = CGAffineTransform::translation(10, 0).scaledBy(2, 2);
    expectPoint(CGPoint(1, 1).applying(t), 12, 2);
    auto r = CGAffineTransform::translation(5, 7).rotated(0.3).scaledBy(2, -3);
    expectPoint(CGPoint(3, 4).applying(r).applying(r.inverted()), 3, 4);
    // A scale of 0 cannot be undone; the inverse is then the identity.
    EXPECT_TRUE(CGAffineTransform::scale(0, 1).inverted().isIdentity());
    // The turn maps (x, y) to (-y, x), so corner (2, 1) lands on (-1, 2).
    expectRect(CGRect(0, 0, 2, 1).applying(CGAffineTransform::rotationAngle(M_PI / 2)), -1, 0, 1, 2);
}
