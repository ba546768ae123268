/*
 * Tests the envelope view at 440 by 150 in three ways: the computed positions, the values reported
 * after simulated drags, and the colours in a screenshot. The fixture shows a fresh view for each
 * test and collects its callback's values in reports. Tests that set values directly must ask for
 * a redraw and pump the driver before touching, because hit tests use the paths stored by the last
 * draw.
 */
#include "brindle/ui/BRADSRView.hpp"

#include <gtest/gtest.h>

#include <cairo.h>

#include <array>
#include <cstring>

#include "brindle/ui/BRStylist.hpp"
#include "platform/coregraphics/CGImage.hpp"
#include "platform/testing/UITestDriver.hpp"

namespace {
struct RGB {
    double red, green, blue;
};
RGB pixel(const CGImage& image, int x, int y) {
    // Cairo may hold pending drawing, so it is flushed before the memory is read directly. Rows
    // are found by stride, since they can be padded, and each pixel is one native 32-bit word with
    // red in bits 16 to 23.
    cairo_surface_flush(image.surface());
    const unsigned char* row =
        cairo_image_surface_get_data(image.surface()) + y * cairo_image_surface_get_stride(image.surface());
    std::uint32_t v;
    std::memcpy(&v, row + 4 * x, 4);
    return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}

class ADSR : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the view is made, as its constructor reads the stylist's background
        // colour.
        BRStylist::sharedInstance().resetForTesting();
        view = std::make_shared<BRADSRView>([this](double a, double d, double s, double r) {
            reports.push_back({a, d, s, r});
        });
        driver.show(std::static_pointer_cast<UIView>(view));  // the first draw makes the touch areas
    }
    UITestDriver driver{{440, 150}};
    std::shared_ptr<BRADSRView> view;
    std::vector<std::array<double, 4>> reports;
};

TEST_F(ADSR, GeometryFollowsTheValues) {
    struct Case {
        double a, d, s, r;
        BRADSRView::Geometry g;
    };
    // Expected values are in the order S, aX, dX, sX, rX, eX, sY. In the first row aX = 30 + 286 *
    // 0.1 = 58.6, rX = 316 + 28.6 = 344.6 and sY = 140 * 0.5 + 10 = 80.
    const Case cases[] = {
        {0.1, 0.1, 0.5, 0.1, {286, 58.6, 87.2, 316, 344.6, 344.6, 80}},
        {1, 0.1, 0.5, 0.1, {286, 244.5, 244.5, 316, 344.6, 344.6, 80}},  // attack capped, decay without width
        {0.1, 0.1, 1, 1, {286, 58.6, 87.2, 316, 602, 440, 10}},        // release past the edge
        {0.1, 0.1, 0, 0.1, {286, 58.6, 87.2, 316, 344.6, 344.6, 150}},
    };
    for (const auto& c : cases) {
        view->attackDuration = c.a, view->decayDuration = c.d, view->sustainLevel = c.s, view->releaseDuration = c.r;
        const auto g = view->geometry(440, 150);
        const std::array<double, 7> got{g.S, g.aX, g.dX, g.sX, g.rX, g.eX, g.sY},
            want{c.g.S, c.g.aX, c.g.dX, c.g.sX, c.g.rX, c.g.eX, c.g.sY};
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << i;
    }
    // With release 1 the area's top corner reaches x = 440, so it takes in (439, 11); at 0.1 the
    // slanted right edge would leave that point out.
    view->releaseDuration = 1;
    view->setNeedsDisplay();
    driver.pump();
    EXPECT_TRUE(view->releaseTouchAreaPath.contains({439, 11}));
}

TEST_F(ADSR, DragsChangeTheirAreasValuesAndClamp) {
    struct Case {
        CGPoint from, to;
        std::array<double, 4> before, after;
        const char* area;
    };
    // The first row moves 10 right and 10 up, so attack gains 0.01 twice. In the fifth, 10 left
    // and 40 down take 0.05 from 0.01, and the result is held at 0.
    const Case cases[] = {
        {{40, 100}, {50, 90}, {0.1, 0.1, 0.5, 0.1}, {0.12, 0.1, 0.5, 0.1}, "a"},
        {{200, 80}, {210, 60}, {0.1, 0.1, 0.5, 0.1}, {0.1, 0.11, 0.52, 0.1}, "ds"},
        {{330, 100}, {340, 100}, {0.1, 0.1, 0.5, 0.1}, {0.1, 0.1, 0.5, 0.11}, "r"},
        {{200, 80}, {200, 20}, {0.1, 0.1, 0.99, 0.1}, {0.1, 0.1, 1, 0.1}, "ds"},   // level held at 1
        {{31, 100}, {21, 140}, {0.01, 0.1, 0.5, 0.1}, {0, 0.1, 0.5, 0.1}, "a"},    // duration held at 0
        {{200, 5}, {210, 5}, {0.1, 0.1, 0.5, 0.1}, {0.1, 0.1, 0.5, 0.1}, ""},     // in no area, none chosen yet
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area);
        // Without this, a touch outside the areas would keep the area of the previous row.
        view->currentDragArea.clear();
        reports.clear();
        view->attackDuration = c.before[0], view->decayDuration = c.before[1];
        view->sustainLevel = c.before[2], view->releaseDuration = c.before[3];
        view->setNeedsDisplay();
        driver.pump();
        driver.down(c.from);
        EXPECT_EQ(view->currentDragArea, c.area);
        driver.move(c.to);
        driver.up(c.to);
        // Exactly one report also shows that neither touching down nor lifting calls the callback.
        ASSERT_EQ(reports.size(), 1u);  // a move with no area still reports
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(reports[0][i], c.after[i], 1e-12) << i;
    }
    // A touch above every area keeps the area chosen before.
    view->setNeedsDisplay();
    driver.pump();
    driver.down({40, 100});
    driver.up({40, 100});
    driver.down({100, 5});
    EXPECT_EQ(view->currentDragArea, "a");
    driver.up({100, 5});
}

TEST_F(ADSR, ShapesLieInTheirSpans) {
    auto image = driver.screenshot();
    // Sample one pixel inside each shape, below the outline.
    struct Probe {
        double x, y;
        UIColor colour;
    };
    // With the default values attack spans x from 30 to 58.6, decay to 87.2, sustain to 316 and
    // release to 344.6. The release curve falls steeply, so its probe stays near the left edge and
    // the base.
    const Probe probes[] = {{55, 140, view->attackColor},
                            {80, 140, view->decayColor},
                            {200, 120, view->sustainColor},
                            {318, 145, view->releaseColor}};
    for (const auto& p : probes) {
        SCOPED_TRACE(p.x);
        auto px = pixel(*image, int(p.x), int(p.y));
        // The tolerance is about 5 steps of 255, which leaves room for rounding to 8 bits.
        EXPECT_NEAR(px.red, p.colour.cgColor().red, 0.02);
        EXPECT_NEAR(px.green, p.colour.cgColor().green, 0.02);
        EXPECT_NEAR(px.blue, p.colour.cgColor().blue, 0.02);
    }
}

}  // namespace
