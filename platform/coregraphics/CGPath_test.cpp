#include "platform/coregraphics/CGPath.hpp"

#include <gtest/gtest.h>

TEST(CGPath, BoundsWithAndWithoutControlPoints) {
    CGPath p;
    p.move({0, 0});
    p.addQuadCurve({10, 0}, {5, 10});
    EXPECT_EQ(p.boundingBox(), CGRect(0, 0, 10, 10));
    CGRect tight = p.boundingBoxOfPath();
    EXPECT_NEAR(tight.height(), 5, 1e-6);  // the curve's apex is halfway to its control point
    EXPECT_TRUE(CGPath().boundingBox().isNull());
}

TEST(CGPath, ContainsByFillRule) {
    CGPath ring;
    ring.addEllipse({0, 0, 100, 100});
    ring.addEllipse({25, 25, 50, 50});
    EXPECT_TRUE(ring.contains({50, 50}, CGPathFillRule::winding));
    EXPECT_FALSE(ring.contains({50, 50}, CGPathFillRule::evenOdd));
    EXPECT_TRUE(ring.contains({10, 50}, CGPathFillRule::evenOdd));
    EXPECT_FALSE(ring.contains({2, 2}));  // outside the circle, inside its box
}

TEST(CGPath, RoundedRectRadiiAreClampedAndArcsFollowTheirSense) {
    // A radius of half the side gives a circle.
    CGRect box = CGPath::roundedRect({30, 30, 140, 140}, 500, 500).boundingBoxOfPath();
    EXPECT_NEAR(box.minX(), 30, 1e-6);
    EXPECT_NEAR(box.width(), 140, 1e-6);
    EXPECT_FALSE(CGPath::roundedRect({30, 30, 140, 140}, 70, 70).contains({32, 32}));
    // Clockwise in the path's y-up sense goes through negative angles: up on screen.
    CGPath up, down;
    up.addArc({0, 0}, 10, 0, M_PI, true);
    down.addArc({0, 0}, 10, 0, M_PI, false);
    EXPECT_NEAR(up.boundingBoxOfPath().minY(), -10, 1e-3);
    EXPECT_NEAR(down.boundingBoxOfPath().maxY(), 10, 1e-3);
    EXPECT_NEAR(up.currentPoint().x, -10, 1e-9);
}
