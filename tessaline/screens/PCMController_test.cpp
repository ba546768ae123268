/*
 * Drives the layer sound picker through a UITestDriver, first alone over a bare root controller
 * and then from the "MorePanel" pane with an instrument behind it. The stand-alone tests fill the
 * picker's public fields themselves, present it, and read the outcome from its collection view and
 * from a recording delegate. The last test leaves the filling to the pane and follows one pick
 * through to the layer's parameter, the loaded sound and the button's title.
 */
#include "tessaline/screens/PCMController.hpp"

#include <gtest/gtest.h>

#include "platform/foundation/NSBundle.hpp"
#include "platform/testing/UITestDriver.hpp"
#include "platform/uikit/UIStoryboard.hpp"
#include "tessaline/screens/MoreController.hpp"
#include "tessaline/screens/PaneScenes.hpp"
#include "tessaline/testing/InstrumentRig.hpp"

namespace {
// Keeps the reports in the order they came, repeats included, so a test can tell one report from
// two.
struct Picks : PCMControllerDelegate {
    std::vector<std::pair<int, std::string>> seen;
    void soundSelected(int layer, const std::string& name) override { seen.emplace_back(layer, name); }
};

class SoundPickerTest : public ::testing::Test {
protected:
    SoundPickerTest() { registerPaneStoryboard(); }
    // The fields are filled before the picker is presented, and the pump lets the presentation run
    // before a test looks at the views. Layer 2 differs from the field's default of 1, so a report
    // carrying 2 shows that the picker passes on its own layer.
    std::shared_ptr<PCMController> open(const std::string& selected, std::size_t count = 60) {
        auto picker = std::static_pointer_cast<PCMController>(
            UIStoryboard::named("Panes")->instantiateViewController("SoundPicker"));
        // The number in a name is also its item index: "Sound 40" is item 40, and 60 names end at
        // "Sound 59".
        for (std::size_t i = 0; i < count; ++i) picker->sfzNames.push_back("Sound " + std::to_string(i));
        picker->selectedSound = selected;
        picker->layer = 2;
        // The picker holds its delegate weakly; the fixture's `picks` keeps it alive for the whole
        // test.
        picker->delegate = picks;
        root->present(picker, false);
        driver.pump();
        return picker;
    }
    UITestDriver driver{{1024, 768}};
    std::shared_ptr<UIViewController> root = std::make_shared<UIViewController>();
    std::shared_ptr<Picks> picks = std::make_shared<Picks>();
    void SetUp() override { driver.show(root); }
};

TEST_F(SoundPickerTest, TheCurrentSoundIsSelectedAndCentred) {
    const auto picker = open("Sound 40");
    const auto list = picker->collectionView.lock();
    ASSERT_EQ(list->indexPathsForSelectedItems().size(), 1u);
    EXPECT_EQ(list->indexPathsForSelectedItems()[0].item, 40);
    const CGRect item = list->itemFrame({0, 40});
    // The item's middle, measured from the scroll offset, has to fall within half a point of the
    // middle of the visible height.
    EXPECT_NEAR(item.midY() - list->contentOffset().y, list->bounds().height() / 2, 0.5);
    EXPECT_TRUE(list->cellForItem({0, 40})->isSelected());
}

TEST_F(SoundPickerTest, AnUnknownOrEmptySoundSelectsNothing) {
    // None of these is in the list: "Sound 400" only begins like "Sound 40", and "sound 4" differs
    // from "Sound 4" by its case alone.
    for (const char* selected : {"", "Sound 400", "sound 4"}) {
        const auto picker = open(selected);
        const auto list = picker->collectionView.lock();
        EXPECT_TRUE(list->indexPathsForSelectedItems().empty()) << selected;
        EXPECT_EQ(list->contentOffset().y, 0) << selected;
        // Taken down before the next turn, so that the root is free to present another picker.
        picker->dismiss(false);
    }
    const auto empty = open("Sound 1", 0);
    EXPECT_EQ(empty->collectionView.lock()->numberOfItems(0), 0);
}

TEST_F(SoundPickerTest, EveryPickIsReportedAndThePickerStaysOpenUntilDone) {
    const auto picker = open("");
    const auto list = picker->collectionView.lock();
    const auto cell = list->cellForItem({0, 2});
    ASSERT_TRUE(cell);
    driver.tap(cell);
    // The second tap hits the cell that is already selected and has to be reported again.
    driver.tap(cell);
    EXPECT_EQ(picks->seen, (std::vector<std::pair<int, std::string>>{{2, "Sound 2"}, {2, "Sound 2"}}));
    EXPECT_EQ(picker->selectedSound, "Sound 2");
    EXPECT_EQ(driver.presented(), picker);
    driver.tap({5, 5});  // beside the panel
    EXPECT_EQ(driver.presented(), nullptr);
}

class MorePanePickerTest : public InstrumentTest {};

TEST_F(MorePanePickerTest, ASoundButtonOpensThePickerForItsLayerAndAPickLoadsThere) {
    registerPaneStoryboard();
    makeConductor(0, 1);  // layer 1 plays "Low Sine", layer 2 "High Sine"
    UITestDriver driver({1024, 768});
    auto pane = std::static_pointer_cast<MoreController>(UIStoryboard::named("Panes")->instantiateViewController("MorePanel"));
    pane->conductor = conductor;
    driver.show(pane);
    driver.pump();

    driver.tap(pane->layer2SoundButton.lock());
    const auto picker = std::dynamic_pointer_cast<PCMController>(driver.presented());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->layer, 2);
    EXPECT_EQ(picker->sfzNames, (std::vector<std::string>{"Low Sine", "High Sine", "Broken"}));
    EXPECT_EQ(picker->selectedSound, "High Sine");
    const auto list = picker->collectionView.lock();
    ASSERT_EQ(list->indexPathsForSelectedItems().size(), 1u);
    EXPECT_EQ(list->indexPathsForSelectedItems()[0].item, 1);

    // Read before the pick, to show that a pick for layer 2 leaves layer 1's parameter alone.
    const float layer1 = get(BaseParameter::layer1Sound);
    driver.tap(list->cellForItem({0, 0}));
    // The parameter's value is not the item index: picking item 0 is expected to store 2, so the
    // name of the loaded sound is checked as well.
    EXPECT_EQ(get(BaseParameter::layer2Sound), 2);
    EXPECT_EQ(get(BaseParameter::layer1Sound), layer1);
    ASSERT_TRUE(conductor->instrument->core->layer2SFZ);
    EXPECT_EQ(conductor->instrument->core->layer2SFZ->name, "Low Sine");
    EXPECT_EQ(driver.presented(), picker);
    picker->donePressed();
    driver.pump();
    EXPECT_EQ(pane->layer2SoundButton.lock()->title(UIControlState::normal), "2: Low Sine");
}
}  // namespace
