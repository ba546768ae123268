#include "platform/testing/UITestDriver.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/coregraphics/CGImage.hpp"

TEST(UITestDriver, ScreenshotsMeasureTheirContentAndWritePNGs) {
    // A black window of 100 × 50 points at scale 2 with one red square of 10 points.
    UITestDriver driver({100, 50}, 2);
    auto square = std::make_shared<UIView>(CGRect{30, 20, 10, 10});
    square->setBackgroundColor(UIColor::red());
    driver.show(square);

    auto image = driver.screenshot();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 200);
    EXPECT_EQ(image->height(), 100);
    UIContentMeasure m = measureContent(*image);
    EXPECT_DOUBLE_EQ(m.coverage, 400.0 / 20000);
    EXPECT_DOUBLE_EQ(m.meanRed, 400.0 / 20000);
    EXPECT_EQ(m.meanGreen, 0);
    EXPECT_EQ(m.extent, (CGRect{60, 40, 20, 20})) << "in pixels";

    // Written and read back, the file measures the same.
    std::string dir = ::testing::TempDir();
    std::string path = dir + "/ui-driver-screenshot.png";
    ASSERT_TRUE(driver.screenshot(path));
    auto back = CGImage::fromPNG(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(measureContent(*back).distance(m), 0);
    std::remove(path.c_str());
    EXPECT_FALSE(driver.screenshot(dir + "/no-such-folder/shot.png"));

    // Moving the square keeps the measure but not its extent; a second square shows in both.
    square->setFrame({60, 30, 10, 10});
    UIContentMeasure moved = measureContent(*driver.screenshot());
    EXPECT_EQ(moved.distance(m), 0);
    EXPECT_EQ(moved.extent, (CGRect{120, 60, 20, 20}));
    auto other = std::make_shared<UIView>(CGRect{10, 30, 10, 10});
    other->setBackgroundColor(UIColor::blue());
    driver.show(other);
    UIContentMeasure two = measureContent(*driver.screenshot());
    EXPECT_DOUBLE_EQ(two.distance(m), 400.0 / 20000);
    EXPECT_EQ(two.extent, (CGRect{20, 60, 120, 20}));
}
