// Headless screenshots of one control of each family and of the pictures the build draws,
// checked by content measures: every control shows something, and a change of its value shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/coregraphics/CGImage.hpp"
#include "platform/foundation/NSBundle.hpp"
#include "platform/testing/UITestDriver.hpp"
#include "platform/uikit/UIImage.hpp"
#include "tessaline/controls/BRVerticalPad.hpp"
#include "tessaline/controls/ButtonControls.hpp"
#include "tessaline/controls/ImageKnob.hpp"
#include "tessaline/controls/Stepper.hpp"
#include "tessaline/controls/Switches.hpp"
#include "tessaline/controls/ToggleButton.hpp"
#include "tessaline/testing/ControlTesting.hpp"

namespace {
// Checks the pictures made by the build and the drawing of the controls by measuring image content
// instead of comparing with stored screenshots. The bundle comes from the build's own output
// directory, so the pictures must have been built before these tests run. One test loads each
// picture at both scales and compares knob frames; the other shows a row of controls in one window
// and measures the whole window before and after a gesture on each.
std::shared_ptr<NSBundle> buildBundle() { return NSBundle::bundleWithPath(std::string(BRINDLE_BINARY_DIR) + "/share"); }
}  // namespace

TEST(ControlImages, TheBuildDrawsKnobStripsAndKeyboardMockups) {
    auto bundle = buildBundle();
    ASSERT_TRUE(bundle);
    std::vector<std::string> names{"mockup_whitekeys", "mockup_blackkeys"};
    // Frame names count from 1 up to and including the frame count, so the check further down for
    // one more frame must find nothing.
    for (int i = 1; i <= kKnobStripFrames; ++i) {
        names.push_back("knob02_" + std::to_string(i));
        names.push_back("knob_medium_scale_linear_" + std::to_string(i));
    }
    for (const auto& name : names) {
        // Both scales must report the same size, since the size is in points: the second picture
        // has more pixels, not a larger area.
        auto one = UIImage::named(name, bundle.get(), 1), two = UIImage::named(name, bundle.get(), 2);
        ASSERT_TRUE(one && two) << name;
        EXPECT_EQ(one->size(), two->size()) << name;
        EXPECT_EQ(two->scale(), 2);
    }
    EXPECT_EQ(UIImage::named("knob02_" + std::to_string(kKnobStripFrames + 1), bundle.get()), nullptr);

    // The frames follow the position: first, middle and last all differ.
    auto measure = [&](const std::string& name) { return measureContent(*UIImage::named(name, bundle.get(), 2)->cgImage()); };
    // Comparing the middle frame with both ends catches a strip that changes only at one end.
    for (const char* strip : {"knob02_", "knob_medium_scale_linear_"}) {
        const std::string s(strip);
        auto first = measure(s + "1"), middle = measure(s + "51"), last = measure(s + std::to_string(kKnobStripFrames));
        EXPECT_GT(first.coverage, 0) << s;
        EXPECT_GT(first.distance(last), 0) << s;
        EXPECT_GT(middle.distance(first), 0) << s;
        EXPECT_GT(middle.distance(last), 0) << s;
    }
    // Mean red stands in for brightness here: the white keys must come out lighter than the black
    // ones.
    EXPECT_GT(measure("mockup_whitekeys").meanRed, measure("mockup_blackkeys").meanRed);
}

TEST(ControlImages, EveryFamilyDrawsAndShowsItsChanges) {
    UITestDriver driver({480, 240}, 2);
    auto knob = ImageKnob::create({10, 10, 64, 64});
    knob->imageBundle = buildBundle();
    knob->setTotalFrames(kKnobStripFrames);
    auto stepper = std::make_shared<Stepper>(CGRect{90, 10, 109, 37});
    auto pad = makeFromArchive<BRVerticalPad>(NSCoder().encode("frame", CGRect{220, 10, 40, 200}));
    auto toggle = std::make_shared<ToggleButton>(CGRect{280, 10, 35, 35});
    auto button = std::make_shared<SynthUIButton>(NSCoder().encode("frame", CGRect{330, 10, 60, 30}));
    auto switcher = std::make_shared<ToggleSwitch>(CGRect{400, 10, 60, 31});
    auto picker = std::make_shared<LFOWavePicker>(CGRect{90, 100, 120, 40});
    // Gives the button its off background before the first screenshot, since it has none until its
    // selection is set.
    button->setSelected(false);
    for (std::shared_ptr<UIView> v : std::initializer_list<std::shared_ptr<UIView>>{knob, stepper, pad, toggle, button, switcher, picker})
        driver.show(v);
    driver.pump();
    ASSERT_EQ(knob->imageArray.size(), std::size_t(kKnobStripFrames));
    EXPECT_EQ(knob->imageArray.front()->scale(), 2) << "frames loaded again for the window's scale";

    struct Step {
        const char* what;
        std::shared_ptr<UIView> view;
        std::function<void()> act;
    } steps[] = {
        {"knob", knob, [&] { driver.drag({42, 60}, {42, 20}, 4, 1); }},
        {"stepper", stepper, [&] { driver.tap({180, 28}, 1); }},
        {"pad", pad, [&] { driver.down({240, 40}, 1); driver.up({240, 40}, 1); }},
        {"toggle", toggle, [&] { driver.tap({297, 27}, 1); }},
        {"button", button, [&] { driver.tap({360, 25}, 1); }},
        {"switch", switcher, [&] { driver.tap({430, 25}, 1); }},
        {"picker", picker, [&] { driver.tap({200, 120}, 1); }},
    };
    // The steps share one window and build on each other, so the picture to compare with is taken
    // afresh for each. The picker tap at x 200 is 110 into a view 120 wide, which lands on its
    // last choice and so differs from the initial 0.
    for (auto& s : steps) {
        driver.advance(1);  // no tap of one step makes a double tap with the next
        auto before = measureContent(*driver.screenshot());
        s.act();
        driver.pump();
        driver.pump();
        auto after = measureContent(*driver.screenshot());
        EXPECT_GT(after.distance(before), 0) << s.what << " did not redraw its change";
        EXPECT_GT(s.view->drawCount(), 0u) << s.what;
    }
    // The drag went upwards, from y 60 to 20, which has to raise the knob.
    EXPECT_GT(knob->knobValue(), 0);
    // The picture is written only when the variable names a directory; otherwise the test leaves
    // no file.
    if (const char* dir = std::getenv("TESSALINE_SCREENSHOTS")) driver.screenshot(std::string(dir) + "/controls.png");
}
