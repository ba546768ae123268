/*
 * Checks that the pad layout keeps its proportions, fits its window and sits in its centre, and
 * that the smallest window allowed is no larger than it has to be. Window sizes go through
 * padLayoutHeight and padLayoutScale, and the result is compared with the frame that layOutPadRoot
 * gives a bare view.
 */
#include "tessaline/app/PadLayout.hpp"

#include <gtest/gtest.h>

#include "platform/uikit/UIView.hpp"

TEST(PadLayout, TheLayoutIsScaledToTheWindowAndCentred) {
    const struct {
        CGSize window;
        CGFloat scale;
    } cases[] = {
        {{1024, 768}, 1},               // the layout's own size: identity
        {{1366, 1024}, 1024.0 / 768},   // a screen 1024 high: about 1.333 both ways
        {{1600, 768}, 1},               // wider: scaled to the height, centred across
        {{800, 1024}, 600.0 / 768},     // narrower than 4:3: scaled to what the width holds
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width << "x" << c.window.height);
        const CGSize s = padLayoutScale(padLayoutHeight(c.window));
        EXPECT_NEAR(s.width, c.scale, 1e-9);
        EXPECT_NEAR(s.height, c.scale, 1e-9);
        UIView root(CGRect{0, 0, c.window.width, c.window.height});
        layOutPadRoot(root, c.window);
        // The bounds keep the layout's own size, so the scaling shows in the frame alone.
        EXPECT_EQ(root.bounds().size, kPadLayoutSize);
        const CGRect f = root.frame();
        EXPECT_NEAR(f.midX(), c.window.width / 2, 1e-9);
        EXPECT_NEAR(f.midY(), c.window.height / 2, 1e-9);
        EXPECT_NEAR(f.size.height, 768 * c.scale, 1e-6);
        EXPECT_LE(f.size.width, c.window.width + 1e-6);
        EXPECT_LE(f.size.height, c.window.height + 1e-6);
    }
    EXPECT_NEAR(padLayoutScale(1024).width, 1024.0 * 4 / 3 / 1024, 1e-12);
}

TEST(PadLayout, TheSmallestWindowKeepsTheSmallestTextAtNinePixels) {
    const CGSize min = padMinimumPixelSize();
    EXPECT_GE(kSmallestPadTextPoints * padLayoutHeight(min) / 768, 9.0);
    // Two pixels less height must already bring the text under nine.
    EXPECT_LT(kSmallestPadTextPoints * (padLayoutHeight(min) - 2) / 768, 9.0);  // and not much larger
}
