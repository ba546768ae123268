/*
 * Checks the more pane against a small sound database written for each test: its bindings, the
 * titles made from sound ids, the effect of a picked name and the phone margins. Parameters change
 * at once, while button titles are read after a pump, which lets the pane catch up.
 */
#include "tessaline/screens/MoreController.hpp"

#include <gtest/gtest.h>

#include "platform/foundation/NSBundle.hpp"
#include "platform/testing/UITestDriver.hpp"
#include "platform/uikit/UIStoryboard.hpp"
#include "tessaline/screens/PaneScenes.hpp"
#include "tessaline/testing/InstrumentRig.hpp"

namespace {
class MorePaneTest : public InstrumentTest {
protected:
    void SetUp() override {
        InstrumentTest::SetUp();
        PaneStyle::imageBundle() = NSBundle::bundleWithPath(std::string(BRINDLE_BINARY_DIR) + "/share");
        registerPaneStoryboard();
        makeConductor();
        // A duplicate id (20) and a duplicate name ("Low Sine"): the first row wins both times.
        assets->write(FileConstants::soundDatabaseName,
                      "id\tpath\tname\r\n2\tlow.sfz\tLow Sine\r\n20\thigh.sfz\tHigh Sine\r\n20\tlow.sfz\tLow Sine\r\n");
        // Made after the database is written, because the buttons look up their names once the
        // pane is on screen.
        pane = std::static_pointer_cast<MoreController>(UIStoryboard::named("Panes")->instantiateViewController("MorePanel"));
        pane->conductor = conductor;
        driver->show(pane);
        driver->pump();
    }
    void TearDown() override {
        pane.reset();
        driver.reset();
        InstrumentTest::TearDown();
    }
    // A button without a title reads as an empty string, so a comparison fails cleanly instead of
    // throwing.
    std::string title(const std::weak_ptr<ParameterTextButton>& b) {
        return b.lock()->title(UIControlState::normal).value_or("");
    }
    std::unique_ptr<UITestDriver> driver = std::make_unique<UITestDriver>();
    std::shared_ptr<MoreController> pane;
};

TEST_F(MorePaneTest, EveryControlIsBoundToItsParameterInTableOrder) {
    // Same order as the rows of the pane's binding table; moving a row there means moving its name
    // here.
    const std::vector<std::string> expected{
        "layer1Sound",    "layer1Semi",  "layer1Detune",   "layer1Pan",    "layer2Sound",  "layer2Semi",
        "layer2Detune",   "layer2Pan",   "phaserEnable",   "phaserSpeed",  "phaserFeedback", "phaserNotch",
        "filterEnable",   "filterCutoff", "filterRez",     "filterTracking", "filterAttack", "filterDecay",
        "filterSustain",  "filterRelease", "filterStrength"};
    std::vector<std::string> bound;
    for (const auto& c : pane->parameterControls()) {
        ASSERT_TRUE(c->parameter());
        bound.push_back(c->parameter()->baseParameter.identifier());
    }
    EXPECT_EQ(bound, expected);
}

TEST_F(MorePaneTest, SoundTitlesLookTheTruncatedIdUp) {
    struct Case {
        int layer;
        double value;
        const char* title;
    };
    // 20.7 is cut to 20 and finds the first row with that id. 5 and -1 are valid numbers without a
    // row, while 1e30 is turned away before it is converted to an integer.
    for (const auto& c : {Case{1, 20.7, "1: High Sine"}, Case{2, 2, "2: Low Sine"}, Case{2, 5, "2: n/a"},
                          Case{1, -1, "1: n/a"}, Case{1, 1e30, "1: n/a"}})
        EXPECT_EQ(MoreController::soundTitle(c.layer, c.value), c.title) << c.value;
    // The database is read afresh: without it every id is unknown.
    std::filesystem::remove(assets->root / FileConstants::soundDatabaseName);
    // Id 2 had a name a moment ago, so "n/a" here shows that no earlier reading of the database is
    // kept.
    EXPECT_EQ(MoreController::soundTitle(1, 2), "1: n/a");
}

TEST_F(MorePaneTest, ALayerSoundChangeRetitlesItsButton) {
    set(BaseParameter::layer2Sound, 5);  // no such row
    driver->pump();
    EXPECT_EQ(title(pane->layer2SoundButton), "2: n/a");
    set(BaseParameter::layer1Sound, 20);
    driver->pump();
    EXPECT_EQ(title(pane->layer1SoundButton), "1: High Sine");
    // The change of layer 1 must leave the other button's title alone.
    EXPECT_EQ(title(pane->layer2SoundButton), "2: n/a");
}

TEST_F(MorePaneTest, APickedSoundLoadsIntoItsLayerOnly) {
    set(BaseParameter::layer1Sound, 20);
    set(BaseParameter::layer2Sound, 20);
    struct Case {
        int layer;
        const char* name;
        float layer1, layer2;
    };
    // The cases run in sequence and each starts from the values the one before left. From 20 and
    // 20, the first sets layer 1 to 2, the second sets layer 2 to 2, the third puts layer 2 back
    // to 20 and the last changes nothing.
    const Case cases[] = {
        {1, "Low Sine", 2, 20},     // the first row of a shared name
        {3, "Low Sine", 2, 2},      // any layer but 1 is layer 2
        {2, "High Sine", 2, 20},
        {1, "Nowhere", 2, 20},      // unknown names change nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pane->soundSelected(c.layer, c.name);
        EXPECT_EQ(get(BaseParameter::layer1Sound), c.layer1);
        EXPECT_EQ(get(BaseParameter::layer2Sound), c.layer2);
    }
    // Checked before the pump: the sounds are loaded by the time the parameter has been set, and
    // just the titles have to wait.
    ASSERT_TRUE(conductor->instrument->core->layer1SFZ && conductor->instrument->core->layer2SFZ);
    EXPECT_EQ(conductor->instrument->core->layer1SFZ->id, 2);
    EXPECT_EQ(conductor->instrument->core->layer2SFZ->id, 20);
    driver->pump();
    EXPECT_EQ(title(pane->layer1SoundButton), "1: Low Sine");
    EXPECT_EQ(title(pane->layer2SoundButton), "2: High Sine");

    // This drops the pane's hold on the conductor alone; the fixture keeps its own, so the
    // parameter can still be read below.
    pane->conductor.reset();
    pane->soundSelected(1, "High Sine");
    EXPECT_EQ(get(BaseParameter::layer1Sound), 2) << "no conductor, nothing happens";
}

TEST_F(MorePaneTest, PhoneMarginsAreZeroUpTo736Points) {
    // The pad pane and its driver are dropped first, since each case below makes its own driver at
    // a phone's size.
    pane.reset();
    driver.reset();
    // The two widths stand on either side of the limit: 736 points still count as narrow, and one
    // more brings back the margin of 24. No conductor is set, as the margins depend on the width
    // alone.
    for (auto [width, margin] : {std::pair<CGFloat, CGFloat>{736, 0}, {737, 24}}) {
        UITestDriver phone({width, 414});
        auto p = std::static_pointer_cast<MoreController>(
            UIStoryboard::named("Panes")->instantiateViewController("MorePanelPhone"));
        phone.show(p);
        phone.pump();
        EXPECT_EQ(p->mainLeftConstraint.lock()->constant(), margin) << width;
        EXPECT_EQ(p->mainRightConstraint.lock()->constant(), margin) << width;
    }
}
}  // namespace
