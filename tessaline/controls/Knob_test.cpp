/*
 * Drives the knobs with simulated touches, taps and wheel notches and checks position, stored
 * value, reports and pictures. Small rigs own the driver and the knobs and collect what the
 * callbacks deliver, so a test can compare the knob's state with what was reported. The steps
 * within a test build on each other: most expected numbers start from the position or selection
 * that the step before left behind. The image knob tests compare pictures by the identity of their
 * CGImage, not by their pixels.
 */
#include "tessaline/controls/Knob.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/testing/UITestDriver.hpp"
#include "tessaline/audio/LocalNotificationCenter.hpp"
#include "tessaline/controls/ImageKnob.hpp"
#include "tessaline/controls/MIDIKnob.hpp"
#include "tessaline/testing/ControlTesting.hpp"

namespace {
// The callback holds this rig's address, so the rig must stay where it was built while the knob
// can still report.
struct KnobRig {
    UITestDriver driver{{200, 200}};
    // Built through an archive because that path supplies the double tap and the hidden ring,
    // which a knob made in code lacks.
    std::shared_ptr<Knob> knob = makeFromArchive<Knob>(NSCoder().encode("frame", CGRect{0, 0, 100, 100}));
    std::vector<double> reports;
    KnobRig() {
        knob->setCallback([this](double v) { reports.push_back(v); });
        driver.show(knob);
    }
};

std::shared_ptr<UITouch> touchAt(CGPoint p, UITouchPhase phase = UITouchPhase::moved) {
    auto t = std::make_shared<UITouch>();
    t->update({phase, p, 0});
    return t;
}
}  // namespace

// The sums use 0.005 of position per point: 20 points up is +0.1, and 40 down is -0.2.
TEST(Knob, DragsMoveThePositionAndClampAtBothEnds) {
    KnobRig rig;
    rig.knob->setKnobValue(0.5);
    EXPECT_TRUE(rig.reports.empty()) << "a position set from outside is not reported";

    rig.driver.down({50, 50}, 1);
    rig.driver.move({50, 30}, 1);  // 20 points up
    EXPECT_DOUBLE_EQ(rig.knob->knobValue(), 0.6);
    rig.driver.move({50, 70}, 1);  // 40 down
    EXPECT_DOUBLE_EQ(rig.knob->knobValue(), 0.4);
    rig.driver.move({60, 60}, 1);  // 10 right and 10 up: both axes count
    EXPECT_NEAR(rig.knob->knobValue(), 0.5, 1e-12);
    // 460 points up would add 2.3, so the position stops at 1. The next move, 1000 points down,
    // starts from that clamped 1 and ends at 0.
    rig.driver.move({60, -400}, 1);
    EXPECT_EQ(rig.knob->knobValue(), 1);
    EXPECT_EQ(rig.reports.back(), 1) << "the upper bound of the range";
    rig.driver.move({60, 600}, 1);
    EXPECT_EQ(rig.knob->knobValue(), 0);
    EXPECT_EQ(rig.reports.back(), 0);
    rig.driver.up({60, 600}, 1);
    // One report for each of the five moves; the press, the release and setKnobValue add none.
    EXPECT_EQ(rig.reports.size(), 5u);

    // Two fingers in one event are applied in turn, each from the location the one before left.
    rig.knob->setKnobValue(0.5);
    rig.knob->touchesBegan({touchAt({50, 50}, UITouchPhase::began)}, nullptr);
    // Each finger adds 10 points: 50 to 40, then 40 to 30, so 0.5 + 0.05 + 0.05 = 0.6. Measuring
    // both from 50 would give 0.65.
    rig.knob->touchesMoved({touchAt({50, 40}), touchAt({50, 30})}, nullptr);
    EXPECT_DOUBLE_EQ(rig.knob->knobValue(), 0.6);

    // A wheel notch is a 2-point drag upward, reported.
    rig.reports.clear();
    rig.driver.wheel({50, 50}, 0, 1);
    EXPECT_DOUBLE_EQ(rig.knob->knobValue(), 0.61);
    ASSERT_EQ(rig.reports.size(), 1u);
    EXPECT_DOUBLE_EQ(rig.reports[0], 0.61);
    // Three notches the other way take 3 × 0.01 from 0.61.
    rig.driver.wheel({50, 50}, 0, -3);
    EXPECT_DOUBLE_EQ(rig.knob->knobValue(), 0.58);
}

TEST(Knob, DoubleTapReportsThePresetEvenWhenAlreadyThere) {
    KnobRig rig;
    rig.knob->presetKnobValue = 0.3;
    rig.knob->setKnobValue(0.3);
    rig.driver.tap({50, 50});
    rig.driver.tap({50, 50});
    // The two taps make one report although the value was 0.3 before them, so a listener hears of
    // the preset even when nothing moves.
    ASSERT_EQ(rig.reports.size(), 1u);
    EXPECT_DOUBLE_EQ(rig.reports[0], 0.3);
    rig.knob->setKnobValue(0.9);
    // The pause separates the next pair of taps from the pair before.
    rig.driver.advance(1);
    rig.driver.tap({50, 50});
    rig.driver.tap({50, 50});
    EXPECT_DOUBLE_EQ(rig.knob->knobValue(), 0.3);
    EXPECT_EQ(rig.reports.size(), 2u);
    // A knob made in code has no double tap and no prepared ring.
    Knob plain(CGRect{0, 0, 10, 10});
    EXPECT_TRUE(plain.gestureRecognizers().empty());
    EXPECT_TRUE(plain.subviews().empty());
    ASSERT_EQ(rig.knob->subviews().size(), 1u);
    EXPECT_TRUE(rig.knob->lfoIndicator->isHidden());
    // The ring starts 2 points in from the corner and, with a size of 98, ends at the knob's far
    // edges.
    EXPECT_EQ(rig.knob->lfoIndicator->frame(), (CGRect{2, 2, 98, 98}));
}

TEST(Knob, ValuesMapThroughTheRange) {
    Knob k(CGRect{0, 0, 10, 10});
    k.range = {0, 4};
    struct Case {
        bool integers;
        double in, stored, position;
    } cases[] = {
        {true, 1.5, 2, 0.375}, {true, 2.5, 3, 0.625}, {true, 7, 4, 1.75},
        {false, 7, 4, 1.75},   {false, -1, 0, -0.25}, {false, 1.5, 1.5, 0.375},
    };
    // With range 0 to 4, an input of 2.5 in integer mode is stored as 3, yet its position is 2.5 /
    // 4 = 0.625. An input of 7 is stored as 4 while its position stays 7 / 4 = 1.75, so setValue
    // can leave a position outside 0 to 1.
    for (const auto& c : cases) {
        k.onlyIntegers = c.integers;
        k.setValue(c.in);
        EXPECT_EQ(k.value(), c.stored) << c.in;
        EXPECT_DOUBLE_EQ(k.knobValue(), c.position) << "the position comes from the value before clamping";
    }
    k.onlyIntegers = false;
    k.range = {2, 2.000001};
    // The range is 0.000001 wide, below the limit, so the position of 0.7 has no effect on the
    // value.
    k.setKnobValue(0.7);
    EXPECT_EQ(k.value(), 2) << "a range narrower than 0.00001 gives its lower bound";
}

namespace {
// Two knobs side by side, both in learn mode with an overlay. It counts the notifications and the
// learn callbacks apart, since posts also come from repainting a selected border.
struct LearnRig {
    UITestDriver driver{{300, 100}};
    std::shared_ptr<MIDIKnob> a = std::make_shared<MIDIKnob>(CGRect{0, 0, 100, 100});
    std::shared_ptr<MIDIKnob> b = std::make_shared<MIDIKnob>(CGRect{150, 0, 100, 100});
    int posts = 0, learned = 0;
    NSNotificationToken token = LocalNotificationCenter::shared().center.addObserver(
        MIDIKnobTouched, nullptr, [this](const NSNotification& n) {
            EXPECT_EQ(n.object, nullptr);
            ++posts;
        });
    LearnRig() {
        driver.show(a);
        driver.show(b);
        for (auto& k : {a, b}) {
            k->midiLearnCallback = [this] { ++learned; };
            k->setMidiLearnMode(true);
            k->addHotspot();
        }
    }
    // The notification center is shared and outlives the rig. Without this, a post in a later test
    // would call a handler that points at a destroyed rig.
    ~LearnRig() { LocalNotificationCenter::shared().center.removeObserver(token); }
};
}  // namespace

// Selection is a toggle on each touch in learn mode, and selecting one knob leaves the other
// selected.
TEST(MIDIKnob, TouchesSelectAndDeselectForLearning) {
    LearnRig rig;
    auto border = [](const MIDIKnob& k) { return k.hotspotView->layer()->borderColor(); };
    EXPECT_TRUE(sameColour(border(*rig.a), CGColor(62 / 255.0, 62 / 255.0, 67 / 255.0, 1)));

    rig.driver.tap({50, 50});
    EXPECT_TRUE(rig.a->isActive());
    EXPECT_TRUE(sameColour(border(*rig.a), CGColor(116 / 255.0, 159 / 255.0, 185 / 255.0, 1)));
    EXPECT_EQ(rig.a->hotspotView->layer()->borderWidth(), 3);
    EXPECT_EQ(rig.posts, 1);
    EXPECT_EQ(rig.learned, 1);

    rig.driver.tap({200, 50});
    EXPECT_EQ(rig.posts, 2) << "a second knob selected posts again";
    EXPECT_TRUE(rig.a->isActive() && rig.b->isActive());

    rig.driver.advance(1);
    rig.driver.tap({50, 50});
    EXPECT_FALSE(rig.a->isActive());
    EXPECT_EQ(rig.a->hotspotView->layer()->borderWidth(), 2);
    EXPECT_EQ(rig.posts, 2) << "deselecting posts nothing";
    EXPECT_EQ(rig.learned, 2);

    // A drag in learn mode still turns the knob and reports.
    std::vector<double> reports;
    rig.a->setCallback([&](double v) { reports.push_back(v); });
    rig.driver.drag({50, 60}, {50, 40}, 2);
    // The tap before left the position at 0, so 20 points up give 0.1.
    EXPECT_DOUBLE_EQ(rig.a->knobValue(), 0.1);
    EXPECT_FALSE(reports.empty());

    // Out of learn mode a touch leaves the learn state alone.
    rig.b->setMidiLearnMode(false);
    rig.driver.tap({200, 50});
    // The knob was selected by the earlier tap; with learn mode off this tap no longer flips it.
    EXPECT_TRUE(rig.b->isActive());
}

TEST(MIDIKnob, EachLearnModeGetsAFreshOverlay) {
    auto knob = std::make_shared<MIDIKnob>(CGRect{0, 0, 60, 40});
    auto& k = *knob;
    k.addHotspot();
    auto first = k.hotspotView;
    EXPECT_EQ(first->frame(), (CGRect{0, 0, 60, 40}));
    // Compared as float because the expected alpha is given only to that precision.
    EXPECT_FLOAT_EQ(float(first->backgroundColor()->alpha()), 0.19770026f);
    EXPECT_EQ(first->layer()->cornerRadius(), 10);
    EXPECT_EQ(k.subviews().back(), first);
    // Learn off, as the root screen does it, then on again with an assigned controller.
    first->removeFromSuperview();
    k.hasHotSpot = false;
    k.setMidiCC(74);
    k.addHotspot();
    EXPECT_NE(k.hotspotView, first);
    // Controller 74 differs from the initial 255, which picks the stronger alpha.
    EXPECT_EQ(k.hotspotView->backgroundColor()->alpha(), 0.5);
    EXPECT_TRUE(k.hasHotSpot);
}

namespace {
// Gives the address of the picture on show, or null when there is none, so two results are equal
// only for the same image object.
const void* shown(const UIImageView& v) { return v.image() ? v.image()->cgImage().get() : nullptr; }
const void* frameOf(const std::vector<std::shared_ptr<UIImage>>& a, std::size_t i) { return a.at(i)->cgImage().get(); }

// Counts only the loads made with a frame count above 0, then lets the real load run either way.
struct CountingKnob : ImageKnob {
    using ImageKnob::ImageKnob;
    int loads = 0;
    void loadImages() override {
        if (totalFrames() > 0) ++loads;
        ImageKnob::loadImages();
    }
};
}  // namespace

TEST(ImageKnob, ShowsTheFrameOfThePosition) {
    FakeImageSet images("image-knob");
    images.add("strip_", 101);
    images.add("knob02_", 10, {3});
    auto knob = ImageKnob::create(CGRect{0, 0, 50, 50});
    auto& k = *knob;
    k.imageBundle = images.bundle;

    k.setKnobValue(0.7);
    k.draw(k.bounds());
    EXPECT_EQ(shown(*k.imageView), nullptr) << "0 frames: nothing loaded, nothing shown";
    EXPECT_TRUE(k.imageArray.empty());

    k.setImageName("strip_");
    k.setTotalFrames(101);
    ASSERT_EQ(k.imageArray.size(), 101u);
    struct Case {
        CGFloat position;
        std::size_t index;
    } cases[] = {{0, 0}, {0.5, 50}, {0.999, 99}, {1, 100}};
    // The indexes fit position × (frames - 1) with the fraction dropped: 0.999 × 100 = 99.9 gives
    // 99, and only a full 1 reaches 100.
    for (const auto& c : cases) {
        k.setKnobValue(c.position);
        k.draw(k.bounds());
        EXPECT_EQ(shown(*k.imageView), frameOf(k.imageArray, c.index)) << c.position;
    }

    // Frame 3 of 10 missing: 9 frames, and position 1 (index 9) shows nothing new.
    k.setImageName("knob02_");
    k.setTotalFrames(10);
    ASSERT_EQ(k.imageArray.size(), 9u);
    k.setKnobValue(0.5);
    k.draw(k.bounds());
    const void* before = shown(*k.imageView);
    // The index is worked out from the 10 frames asked for, not the 9 loaded: 0.5 × 9 = 4.5 gives
    // 4. Position 1 gives 9, past the last loaded index of 8, so the picture stays.
    EXPECT_EQ(before, frameOf(k.imageArray, 4));
    k.setKnobValue(1);
    k.draw(k.bounds());
    EXPECT_EQ(shown(*k.imageView), before);

    k.layoutSubviews();
    EXPECT_EQ(k.imageView->frame(), (CGRect{0, 0, 50, 50}));
}

// A load needs both a name and a frame count; whichever is set later brings in the pictures, and
// setting either again reloads them.
TEST(ImageKnob, LoadsOnEachSettingOnceFramesAreKnown) {
    FakeImageSet images("image-knob-loads");
    images.add("a_", 4);
    images.add("b_", 4);
    auto knob = std::make_shared<CountingKnob>(CGRect{0, 0, 50, 50});
    auto& k = *knob;
    k.imageBundle = images.bundle;
    k.setImageName("a_");
    EXPECT_EQ(k.loads, 0) << "no frames yet: the load does nothing";
    k.setTotalFrames(4);
    EXPECT_EQ(k.loads, 1);
    k.setImageName("b_");
    EXPECT_EQ(k.loads, 2) << "the second load replaces the first";
    ASSERT_EQ(k.imageArray.size(), 4u);
    // Frame files are numbered from 1, so index 0 is b_1.
    EXPECT_EQ(frameOf(k.imageArray, 0), UIImage::named("b_1", images.bundle.get())->cgImage().get());
    k.setTotalFrames(0);
    EXPECT_EQ(k.imageArray.size(), 4u) << "0 frames keeps what was loaded";
}

TEST(DualImageKnob, KeepsBodyAndIndicatorFramesPaired) {
    FakeImageSet images("dual-knob");
    images.add("knob02_", 5);
    images.add("knob_medium_scale_linear_", 5, {2});
    auto k = makeFromArchive<DualImageKnob>(NSCoder().encode("frame", CGRect{0, 0, 60, 70}));
    k->imageBundle = images.bundle;
    k->setTotalFrames(5);
    ASSERT_EQ(k->imageArray.size(), 4u);
    ASSERT_EQ(k->indicatorArray.size(), 4u);
    // Indicator frame 2 is missing, so body frame 2 is dropped with it and index 1 holds frame 3
    // in both arrays. Dropping only one side would pair a body with the wrong indicator from there
    // on.
    EXPECT_EQ(frameOf(k->imageArray, 1), UIImage::named("knob02_3", images.bundle.get())->cgImage().get());
    k->setKnobValue(0.25);  // index 1
    k->draw(k->bounds());
    EXPECT_EQ(shown(*k->indicatorView), frameOf(k->indicatorArray, 1));
    EXPECT_EQ(shown(*k->imageView), frameOf(k->imageArray, 1));

    // From the bottom: the hidden ring, the body, the indicator.
    ASSERT_EQ(k->subviews().size(), 3u);
    EXPECT_EQ(k->subviews()[0], k->lfoIndicator);
    EXPECT_EQ(k->subviews()[1], k->imageView);
    EXPECT_EQ(k->subviews()[2], k->indicatorView);
    k->layoutSubviews();
    EXPECT_EQ(k->imageView->frame(), (CGRect{8, 17, 44, 54}));
    EXPECT_EQ(k->indicatorView->frame(), (CGRect{0, 0, 60, 70}));
    EXPECT_EQ(k->imageView->contentMode(), UIViewContentMode::scaleAspectFill);
}
