// Headless screenshots of the instrument's screens at pad and phone sizes and both scales,
// checked by what they show: every control's box is inked, the selected rows are lit.
#include <gtest/gtest.h>

#include "platform/coregraphics/CGImage.hpp"
#include "platform/foundation/NSBundle.hpp"
#include "platform/testing/UITestDriver.hpp"
#include "platform/uikit/UIStoryboard.hpp"
#include "tessaline/screens/MainController.hpp"
#include "tessaline/screens/MoreController.hpp"
#include "tessaline/screens/PaneScenes.hpp"
#include "tessaline/screens/PresetsController.hpp"
#include "tessaline/testing/ControlTesting.hpp"
#include "tessaline/testing/InstrumentRig.hpp"
#include "tessaline/testing/PresetsFixture.hpp"

namespace {
// The share of pixels of `rect` (points) that differ from `background`.
double inked(const CGImage& shot, const CGRect& rect, CGFloat scale, const UIColor& background) {
    // Turns points into pixels and cuts the box to the picture, so that only its visible part is
    // counted. At scale 2 a box from 10 to 30 points covers pixels 20 to 59.
    const int x0 = std::max(0, int(rect.minX() * scale)), y0 = std::max(0, int(rect.minY() * scale));
    const int x1 = std::min(shot.width(), int(rect.maxX() * scale)), y1 = std::min(shot.height(), int(rect.maxY() * scale));
    long differing = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++all)
            if (!sameColour(pixelAt(shot, x, y), background, 0.05)) ++differing;
    // A box wholly outside the picture has no pixels and counts as not inked, which fails a check
    // for a drawn control.
    return all ? double(differing) / double(all) : 0;
}

class ScreensTest : public InstrumentTest {
protected:
    // The bundle is set before any pane is made, because each knob is given it as it is built. The
    // factory banks are written before the conductor is made, so they exist by then.
    void SetUp() override {
        InstrumentTest::SetUp();
        PaneStyle::imageBundle() = NSBundle::bundleWithPath(std::string(BRINDLE_BINARY_DIR) + "/share");
        registerPaneStoryboard();
        PresetsController::registerStoryboard();
        writeFactoryBanks(*assets);
        makeConductor();
    }
    // The size is in points: 1024 × 768 at scale 2 gives a picture of 2048 × 1536 pixels. The
    // suffix names the phone's scene directly, so the choice does not depend on the device the
    // test runs as.
    struct Layout {
        CGSize size;
        CGFloat scale;
        const char* suffix;
    };
    static constexpr Layout kLayouts[] = {{{1024, 768}, 1, ""}, {{1024, 768}, 2, ""}, {{736, 414}, 1, "Phone"},
                                          {{736, 414}, 2, "Phone"}};
    ContainerFixture container;
};

TEST_F(ScreensTest, EveryControlOfBothPanesIsDrawnInItsBox) {
    for (const auto& layout : kLayouts)
        for (std::string base : {"MainPanel", "MorePanel"}) {
            const std::string scene = base + layout.suffix;
            SCOPED_TRACE(scene + " at scale " + std::to_string(int(layout.scale)));
            UITestDriver driver(layout.size, layout.scale);
            auto pane = std::static_pointer_cast<ControlPanel>(
                UIStoryboard::named("Panes")->instantiateViewController(scene));
            // Handed over before the pane is shown, as ParentController does with the panes it
            // makes.
            pane->conductor = conductor;
            driver.show(pane);
            driver.pump();
            driver.advance(0.1);
            const auto shot = driver.screenshot();
            ASSERT_TRUE(shot);
            // On the pad this strip, from 2 to 22 points across, lies inside the 30-point left
            // margin, so almost nothing but background may show there.
            if (layout.size.width > 1000)
                EXPECT_LT(inked(*shot, {2, 100, 20, 300}, layout.scale, PaneStyle::background()), 0.01) << "the margin";
            for (const auto& control : pane->parameterControls()) {
                // The list holds the controls by their parameter side; the cast reaches the view
                // that has the box.
                auto* view = dynamic_cast<UIView*>(control.get());
                // Converting to null gives window coordinates, the ones the picture and the size
                // check use.
                const CGRect box = view->convertTo(view->bounds(), nullptr);
                EXPECT_GT(box.width(), 20);
                EXPECT_TRUE(CGRect({0, 0}, layout.size).contains(box)) << control->parameter()->baseParameter.identifier();
                // Five per cent shows that something was drawn in the box, not that it looks
                // right.
                EXPECT_GT(inked(*shot, box, layout.scale, PaneStyle::background()), 0.05)
                    << control->parameter()->baseParameter.identifier();
            }
        }
}

TEST_F(ScreensTest, TheBrowserLightsTheShownCollectionAndTheCurrentPreset) {
    for (const auto& layout : kLayouts) {
        SCOPED_TRACE(std::to_string(int(layout.size.width)) + " at scale " + std::to_string(int(layout.scale)));
        UITestDriver driver(layout.size, layout.scale);
        auto pane = std::static_pointer_cast<PresetsController>(
            UIStoryboard::named("PresetsPanel")->instantiateViewController("PresetsController"));
        // The pane is made straight from its storyboard here, so the list the root would hand it
        // has to be set by the test.
        pane->presetsList = std::make_shared<PresetsManager>();
        pane->conductor = conductor;
        driver.show(pane);
        // The second preset is taken so that row 0 can serve as the unlit neighbour. The
        // collection is read once the pane is shown.
        const auto first = pane->visibleCollection()->presets[1];
        // The preset changes while the browser is already on screen, so the lit row shows that the
        // browser followed.
        conductor->applyPresetValues(first);
        conductor->setCurrentPreset(first);
        driver.pump();
        driver.pump();
        driver.advance(0.1);
        const auto shot = driver.screenshot();
        const UIColor lit = UIColor::white(0.85, 1);
        // The share of a row's pixels that are within 0.03 of the lit grey, measured in the
        // picture and not asked of the table.
        auto litShare = [&](const std::shared_ptr<UITableView>& table, long row) {
            const CGRect r = table->convertTo(table->rectForRow({0, row}), nullptr);
            long n = 0, all = 0;
            // Two pixels are left out along each edge, so that rounding does not bring in a
            // neighbouring row.
            for (int y = int(r.minY() * layout.scale) + 2; y < int(r.maxY() * layout.scale) - 2; ++y)
                for (int x = int(r.minX() * layout.scale) + 2; x < int(r.maxX() * layout.scale) - 2; ++x, ++all)
                    if (sameColour(pixelAt(*shot, x, y), lit, 0.03)) ++n;
            return all ? double(n) / double(all) : 0;
        };
        // The row next to the lit one is checked too, so lighting every row would fail. The
        // distance between 0.3 and 0.05 separates a filled row from a few pixels that happen to
        // have the same grey.
        EXPECT_GT(litShare(pane->banksTableView.lock(), 3), 0.3) << "the shown bank";
        EXPECT_LT(litShare(pane->banksTableView.lock(), 4), 0.05);
        EXPECT_GT(litShare(pane->presetsTableView.lock(), 1), 0.3) << "the current preset";
        EXPECT_LT(litShare(pane->presetsTableView.lock(), 0), 0.05);
    }
}
}  // namespace
