/*
 * Drives the main pane on a simulated screen, over a conductor made by the instrument rig, and
 * checks both directions of its bindings: a drag on a control moves its parameter, and a parameter
 * set from outside moves its control. The fixture shows the pane at a chosen size and scene, and
 * the tests then read controls, rendered audio or screenshot pixels. Changes that come from the
 * host or the audio tap reach the views when the driver is pumped or advanced, so that step comes
 * before the views are checked.
 */
#include "tessaline/screens/MainController.hpp"

#include <gtest/gtest.h>

#include "platform/coregraphics/CGImage.hpp"
#include "platform/testing/UITestDriver.hpp"
#include "platform/uikit/UIStoryboard.hpp"
#include "tessaline/screens/PaneScenes.hpp"
#include "tessaline/testing/ControlTesting.hpp"
#include "tessaline/testing/InstrumentRig.hpp"

namespace {
class MainPaneTest : public InstrumentTest {
protected:
    void SetUp() override {
        InstrumentTest::SetUp();
        PaneStyle::imageBundle() = NSBundle::bundleWithPath(std::string(BRINDLE_BINARY_DIR) + "/share");
        registerPaneStoryboard();
        makeConductor();
    }
    // The pane and the driver go before the rig's own teardown, because the pane shares ownership
    // of the conductor.
    void TearDown() override {
        pane.reset();
        driver.reset();
        InstrumentTest::TearDown();
    }
    // May be called several times in one test: the former pane and driver are dropped first, so
    // each call starts with a fresh window. The conductor is handed over before the pane is shown,
    // so that it is there when the appearance callbacks run.
    void showPane(CGSize size = {1024, 768}, const char* scene = "MainPanel", bool withConductor = true) {
        pane.reset();
        driver.reset();
        driver = std::make_unique<UITestDriver>(size);
        pane = std::static_pointer_cast<MainController>(UIStoryboard::named("Panes")->instantiateViewController(scene));
        if (withConductor) pane->conductor = conductor;
        driver->show(pane);
        driver->pump();
    }
    // Hides and shows the same pane without animation, in the begin and end pairs a container
    // would use, so its appearance callbacks run again on the views it already has.
    void cycle() {
        pane->beginAppearance(false);
        pane->endAppearance(false);
        pane->beginAppearance(true);
        pane->endAppearance(true);
        driver->pump();
    }
    // Rows of the plot's area holding pixels of the waveform's colour.
    int waveformRows() {
        const auto shot = driver->screenshot();
        const auto container = pane->fftContainer.lock();
        // Converting to a null view gives window coordinates, which are the ones the screenshot is
        // read in.
        const CGRect r = container->convertTo(container->bounds(), nullptr);
        const UIColor wave(0.6841546, 0.8608411, 0.9943129, 1);
        int rows = 0;
        for (int y = int(r.minY()); y < int(r.maxY()); ++y)
            for (int x = int(r.minX()); x < int(r.maxX()); ++x)
                if (sameColour(pixelAt(*shot, x, y), wave, 0.08)) {
                    // A row counts once however many of its pixels match, so the result measures
                    // how tall the drawing is: a flat line gives a few rows, a sounding note many.
                    ++rows;
                    break;
                }
        return rows;
    }
    std::unique_ptr<UITestDriver> driver;
    std::shared_ptr<MainController> pane;
};

TEST_F(MainPaneTest, EveryControlIsBoundToItsParameterInTableOrder) {
    showPane();
    // The order is part of the check, since the delay time test below finds its knob by position
    // in this list.
    const std::vector<std::string> expected{"volumeControl", "layer1Volume", "layer2Volume", "verbEnable",
                                            "verbSize", "verbMix", "limiterAmount", "autopanAmount",
                                            "delayEnable", "delayTime", "delayFeedback", "delayMix",
                                            "monoEnable", "glideTime", "attack", "decay", "sustain", "release"};
    std::vector<std::string> bound;
    for (const auto& c : pane->parameterControls()) {
        ASSERT_TRUE(c->parameter());
        bound.push_back(c->parameter()->baseParameter.identifier());
    }
    EXPECT_EQ(bound, expected);
}

TEST_F(MainPaneTest, ADragOnTheVolumeKnobRaisesTheVolumeAndTheNoteFollows) {
    set(BaseParameter::mainVolume, 0.4f);
    showPane();
    quietEffects();
    startRendering();
    conductor->receivedMIDINoteOn(69, 100, 0, 0, 0);
    render(0.3);
    // The first 0.3 seconds of the note are rendered and dropped, so the level is taken after its
    // onset.
    const float before = rms(render(0.2).left);
    ASSERT_GT(before, 0.005f);

    const auto knob = pane->mainVolumeKnob.lock();
    const CGPoint c = driver->centre(knob);
    // Up is towards smaller y, so this drag of 40 points adds 40 × 0.005 = 0.2 to the starting
    // 0.4.
    driver->drag(c, {c.x, c.y - 40}, 8);
    EXPECT_NEAR(get(BaseParameter::mainVolume), 0.6, 1e-3) << "0.005 per point";
    render(0.1);
    EXPECT_GT(rms(render(0.2).left), before * 1.2f);
}

TEST_F(MainPaneTest, AHostChangeOfDelayTimeMovesOnlyItsKnob) {
    showPane();
    std::vector<double> positions;
    // Knobs and toggles give their value through different methods, so each control is tried as a
    // knob first; the second cast relies on the rest being toggles.
    auto snapshot = [&] {
        std::vector<double> p;
        for (const auto& c : pane->parameterControls())
            p.push_back(dynamic_cast<Knob*>(c.get()) ? dynamic_cast<Knob*>(c.get())->knobValue()
                                                     : dynamic_cast<ToggleSwitchTessaline*>(c.get())->value());
        return p;
    };
    const auto before = snapshot();
    // The target lies at least 0.3 from the current value, so the knob has to move visibly
    // whatever the default is.
    const float target = get(BaseParameter::delayTime) > 0.5f ? 0.2f : 0.8f;
    // The parameter is set on another thread, as a host may do. Joining it first makes sure the
    // write is complete before the pump brings the change to the controls.
    std::thread host([&] { set(BaseParameter::delayTime, target); });
    host.join();
    driver->pump();
    const auto after = snapshot();
    for (std::size_t i = 0; i < after.size(); ++i) {
        // Counting from 0, delayTime is entry 9 of the binding order.
        if (i == 9)
            EXPECT_NEAR(after[i], target, 1e-6);
        else
            EXPECT_EQ(after[i], before[i]) << "control " << i;
    }
}

TEST_F(MainPaneTest, ThePlotIsMadeOnceWithAConductorAndShowsTheOutput) {
    showPane({1024, 768}, "MainPanel", false);
    EXPECT_FALSE(pane->outputPlot);
    pane->conductor = conductor;
    cycle();
    const auto plot = pane->outputPlot;
    ASSERT_TRUE(plot);
    EXPECT_EQ(plot->bufferSize(), 1024u);
    EXPECT_FLOAT_EQ(plot->gain(), 1.25f);
    EXPECT_EQ(plot->node(), std::static_pointer_cast<BRNode>(conductor->instrument->masterAmplifier));
    cycle();
    // A second appearance must keep the same plot object and must not add another subview to the
    // container.
    EXPECT_EQ(pane->outputPlot, plot);
    EXPECT_EQ(pane->fftContainer.lock()->subviews().size(), 1u);

    quietEffects();
    startRendering();
    // The plot draws what its tap delivered: waiting for the deliveries keeps a loaded machine's
    // tap thread from coming after the look.
    render(0.2);
    engine->waitForTapDeliveries();
    driver->advance(0.1);
    EXPECT_LE(waveformRows(), 3) << "flat when silent";
    conductor->receivedMIDINoteOn(69, 127, 0, 0, 0);
    render(0.3);
    engine->waitForTapDeliveries();
    driver->advance(0.1);
    EXPECT_GT(waveformRows(), 20) << "a waveform while a note sounds";

    EXPECT_TRUE(plot->shouldFill());
    driver->tap(plot);
    driver->advance(0.5);
    EXPECT_FALSE(plot->shouldFill());
    cycle();
    EXPECT_FALSE(plot->shouldFill()) << "the choice survives hiding the pane";
    EXPECT_FALSE(pane->isAudioPlotFilled);
}

TEST_F(MainPaneTest, PhoneMarginsFollowTheWidth) {
    struct Case {
        CGSize size;
        CGFloat margin;
    };
    // The narrow limit includes its end: 736 and 667 points give no margin, while 896 keeps the
    // full 30.
    for (const auto& c : {Case{{736, 414}, 0}, Case{{667, 375}, 0}, Case{{896, 414}, 30}}) {
        showPane(c.size, "MainPanelPhone");
        EXPECT_EQ(pane->mainLeftConstraint.lock()->constant(), c.margin) << c.size.width;
        EXPECT_EQ(pane->mainRightConstraint.lock()->constant(), c.margin) << c.size.width;
    }
}
}  // namespace
