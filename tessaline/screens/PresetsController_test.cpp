/*
 * Drives the preset pane in a test window over factory banks written to a container, and checks
 * what its tables, buttons and banks hold after taps, drags, loads and notices. The fixture builds
 * the conductor, the manager and the pane anew for each test, and its helpers read row texts, the
 * selection and banks by name. Loads and notices are handled on the main queue, so a test pumps
 * the driver between such an action and the check that depends on it. Checks placed before the
 * pump show that nothing happened too early.
 */
#include "tessaline/screens/PresetsController.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "platform/coregraphics/CGRecordingContext.hpp"
#include "platform/quartzcore/CALayer.hpp"
#include "platform/testing/UIFitCheck.hpp"
#include "platform/testing/UITestDriver.hpp"
#include "platform/uikit/UIStoryboard.hpp"
#include "tessaline/testing/InstrumentRig.hpp"
#include "tessaline/testing/PresetsFixture.hpp"

namespace {
const std::string kTrioID = "00000000-0000-4000-8000-0000000000D4";

// The instrument's assets and conductor come from the base fixture. The bank files are written
// before the manager is made, so they are in place whenever it reads them.
class PresetsPaneTest : public InstrumentTest {
protected:
    void SetUp() override {
        InstrumentTest::SetUp();
        writeFactoryBanks(*assets);
        makeConductor();
        manager = std::make_shared<PresetsManager>();
        PresetsController::registerStoryboard();
        driver = std::make_unique<UITestDriver>(CGSize{1024, 768});
        pane = std::static_pointer_cast<PresetsController>(
            UIStoryboard::named("PresetsPanel")->instantiateViewController("PresetsController"));
        // List and conductor are set before the pane is shown, because loading its view makes the
        // browser model with the conductor known at that moment.
        pane->presetsList = manager;
        pane->conductor = conductor;
        driver->show(pane);
        driver->pump();
    }
    // Runs in the reverse order of the setup: the pane, then the driver that showed it, then what
    // the base fixture made for both.
    void TearDown() override {
        pane.reset();
        driver.reset();
        InstrumentTest::TearDown();
    }
    // Selects by calling the pane, not by a tap, and does not pump; callers that read the tables
    // afterwards do so themselves.
    void show(const std::string& name) {
        for (const auto& row : manager->fullList())
            if (row->name == name) return pane->selectCollection(*row);
        // A fatal failure leaves only this helper, so the calling test still runs on.
        FAIL() << name;
    }
    // Rows for which the table has no cell are skipped, so an index into the result equals the row
    // number only while no earlier cell is missing.
    std::vector<std::string> rowTexts(const std::shared_ptr<UITableView>& t) {
        std::vector<std::string> texts;
        for (long i = 0; i < t->numberOfRows(0); ++i)
            if (const auto cell = t->cellForRow({0, i})) texts.push_back(cell->textLabel()->text());
        return texts;
    }
    // Empty when no row is selected, so comparing it with a row number then fails cleanly.
    std::optional<long> selectedRow(const std::shared_ptr<UITableView>& t) {
        const auto s = t->indexPathForSelectedRow();
        return s ? std::optional<long>(s->item) : std::nullopt;
    }
    std::string current() const {
        const auto p = conductor->currentPreset();
        return p ? p->name : "none";
    }
    // Points into the manager's own list, so fetch it again after banks are added or removed; a
    // test that needs the old values copies the bank.
    const PresetBank* bank(const std::string& name) const {
        for (const auto& b : manager->banksLoaded)
            if (b.name == name) return &b;
        return nullptr;
    }
    std::shared_ptr<UITableView> banks() { return pane->banksTableView.lock(); }
    std::shared_ptr<UITableView> presets() { return pane->presetsTableView.lock(); }

    // Declared first and so destroyed last: the container outlives the manager, driver and pane
    // below it.
    ContainerFixture container;
    std::shared_ptr<PresetsManager> manager;
    std::unique_ptr<UITestDriver> driver;
    std::shared_ptr<PresetsController> pane;
};

// Banks follow the three automatic rows in order of number, not name, so Beta with number 0 sits
// at row 3.
TEST_F(PresetsPaneTest, CollectionsComeInOrderAndTheFirstBankShowsAtLoad) {
    EXPECT_EQ(rowTexts(banks()),
              (std::vector<std::string>{"All", "Alphabetical", "Favorites", "0: Beta", "1: Gamma", "2: Alpha"}));
    EXPECT_EQ(pane->visibleCollection()->name, "Beta");
    EXPECT_EQ(selectedRow(banks()), 3);
    EXPECT_EQ(rowTexts(presets()), (std::vector<std::string>{"0: Beta 0", "1: Beta 1"}));
    show("All");
    driver->pump();
    EXPECT_EQ(rowTexts(presets()).front(), "0 \u25b8 0: Beta 0");
}

TEST_F(PresetsPaneTest, OnlyBanksCanBeSwipedAwayAndFavouritesDeleteEverywhere) {
    std::vector<bool> editable;
    for (long i = 0; i < banks()->numberOfRows(0); ++i) editable.push_back(pane->canEditRowAt(*banks(), {0, i}));
    EXPECT_EQ(editable, (std::vector<bool>{false, false, false, true, true, true}));

    // The driver takes window coordinates, hence the conversion to a null view. Row 4 is Gamma:
    // three automatic rows, then Beta.
    const CGPoint gamma = banks()->convertTo(banks()->rectForRow({0, 4}), nullptr).origin;
    driver->drag({gamma.x + 150, gamma.y + 10}, {gamma.x + 40, gamma.y + 10}, 6);
    ASSERT_TRUE(banks()->swipedRow());
    // The drag only opens the row; this call confirms the deletion, which takes the list from six
    // rows to five.
    banks()->commitDeletion();
    EXPECT_FALSE(bank("Gamma"));
    EXPECT_EQ(rowTexts(banks()).size(), 5u);

    const CGPoint all = banks()->convertTo(banks()->rectForRow({0, 0}), nullptr).origin;
    driver->drag({all.x + 150, all.y + 10}, {all.x + 40, all.y + 10}, 6);
    EXPECT_FALSE(banks()->swipedRow()) << "no delete on the automatic rows";

    ASSERT_TRUE(manager->toggleFavorite(bank("Beta")->presets[0]));
    show("Favorites");
    driver->pump();
    // Deleting from Favorites removes the preset from its own bank, not just its mark: Beta goes
    // from two presets to one.
    pane->commit(*presets(), UITableViewCellEditingStyle::deleteStyle, {0, 0});
    EXPECT_EQ(bank("Beta")->presets.size(), 1u);
    EXPECT_EQ(bank("Beta")->presets[0].name, "Beta 1");
}

TEST_F(PresetsPaneTest, ATapLoadsAnotherPresetAndTheCurrentOneDoesNothing) {
    const auto beta = *bank("Beta");
    conductor->applyPresetValues(beta.presets[0]);
    conductor->setCurrentPreset(beta.presets[0]);
    driver->pump();
    EXPECT_EQ(selectedRow(presets()), 0);
    // Made after the first load, so that load's notice is not counted below.
    PostedNotices notices;
    driver->tap(presets()->cellForRow({0, 0}));
    driver->pump();
    EXPECT_TRUE(notices.named(PresetLoaded).empty());
    driver->tap(presets()->cellForRow({0, 1}));
    driver->pump();
    EXPECT_EQ(current(), "Beta 1");
    EXPECT_EQ(notices.named(PresetLoaded).size(), 1u);
    EXPECT_EQ(selectedRow(presets()), 1) << "the pane follows the load";
}

TEST_F(PresetsPaneTest, MovingAPresetReordersItsBankAndWritesIt) {
    auto trio = fixtureBank("Trio", 3, kTrioID, 3);
    // Distinct positions let the check below tell whether a move carries them along or renumbers
    // them.
    for (int i = 0; i < 3; ++i) trio.presets[std::size_t(i)].position = i;
    ASSERT_TRUE(manager->addBank(trio, false));
    show("Trio");
    driver->pump();
    pane->toggleReorder();
    EXPECT_EQ(pane->reorderButton.lock()->title(UIControlState::normal), "I'M DONE!");
    const CGRect r0 = presets()->convertTo(presets()->rectForRow({0, 0}), nullptr);
    const CGRect r2 = presets()->convertTo(presets()->rectForRow({0, 2}), nullptr);
    // The drag starts 5 points inside the right edge, on the reorder handle, which takes the touch
    // only in reorder mode.
    driver->drag({r0.maxX() - 5, r0.midY()}, {r2.maxX() - 5, r2.midY()}, 6);
    const auto* moved = bank("Trio");
    ASSERT_TRUE(moved);
    std::vector<std::string> names;
    std::vector<int> positions;
    for (const auto& p : moved->presets) names.push_back(p.name), positions.push_back(p.position);
    // Taking row 0 out of 0, 1, 2 leaves 1, 2, and putting it back at row 2 gives 1, 2, 0. The
    // stored positions read the same, while the cells count their rows from 0 again.
    EXPECT_EQ(names, (std::vector<std::string>{"Trio 1", "Trio 2", "Trio 0"}));
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 0})) << "positions travel with their presets";
    const std::string file = container.read(DiskManager::bankPath("Trio"));
    EXPECT_LT(file.find("Trio 1"), file.find("Trio 0"));
    EXPECT_EQ(rowTexts(presets()), (std::vector<std::string>{"0: Trio 1", "1: Trio 2", "2: Trio 0"}));

    // Not a bank: editing ends, and nothing a move would do is stored.
    show("All");
    EXPECT_FALSE(presets()->isEditing());
    // Called directly, since no drag can start once editing has ended; the method itself has to
    // refuse the move.
    pane->moveRowAt(*presets(), {0, 0}, {0, 1});
    EXPECT_EQ(bank("Trio")->presets[0].name, "Trio 1");
}

// Favorites can be reordered like a numbered bank; only the two computed lists dim the button.
// There is no pump, so the button must be right as soon as the selection returns.
TEST_F(PresetsPaneTest, TheReorderButtonIsLitOnlyForBanks) {
    struct Case {
        const char* collection;
        bool enabled;
        double alpha;
    };
    for (const auto& c : {Case{"All", false, 0.333}, Case{"Alphabetical", false, 0.333}, Case{"Favorites", true, 1.0},
                          Case{"Alpha", true, 1.0}}) {
        show(c.collection);
        const auto b = pane->reorderButton.lock();
        EXPECT_EQ(b->isEnabled(), c.enabled) << c.collection;
        EXPECT_DOUBLE_EQ(b->alpha(), c.alpha) << c.collection;
    }
}

TEST_F(PresetsPaneTest, LoadsFromOtherThreadsAreShownOnTheMainQueueOnly) {
    show("Gamma");
    driver->pump();
    // A program change arrives on the MIDI thread.
    std::thread([&] { pane->model->receivedMIDIProgramChange(1, 0, 0, 0); }).join();
    EXPECT_EQ(current() == "Gamma 1", false) << "nothing loads off the main queue";
    // Two rounds, because the queued load posts a notice whose handling is queued in turn.
    driver->pump();
    driver->pump();
    EXPECT_EQ(current(), "Gamma 1");
    EXPECT_EQ(selectedRow(presets()), 1);

    // A notice posted on another thread touches no table there.
    const auto gamma0 = bank("Gamma")->presets[0];
    std::thread([&] {
        conductor->applyPresetValues(gamma0);
        conductor->setCurrentPreset(gamma0);
    }).join();
    // The new preset is already current, but the selection stays at row 1 until the queue runs.
    EXPECT_EQ(selectedRow(presets()), 1);
    driver->pump();
    driver->pump();
    EXPECT_EQ(selectedRow(presets()), 0);

    // Another instrument's notice, or one without a preset, changes nothing.
    const std::string otherUid = conductor->uid;
    LocalNotificationCenter::shared().center.post(PresetLoaded, &otherUid, {{"preset", bank("Gamma")->presets[1]}});
    LocalNotificationCenter::shared().center.post(PresetLoaded, &conductor->uid, {});
    driver->pump();
    driver->pump();
    EXPECT_EQ(selectedRow(presets()), 0);
}
}  // namespace

namespace {
TEST_F(PresetsPaneTest, CellsNumberTheirRowsAndShowTheirButtonsWhenSelected) {
    struct Case {
        const char* collection;
        long row;
        const char* text;
    };
    ASSERT_TRUE(manager->toggleFavorite(bank("Alpha")->presets[1]));
    // With two presets to a bank, Alpha 1 is row 5 of All, labelled with bank number 2 and its
    // place 1. In Favorites it is numbered by its row there, 0.
    for (const auto& c : {Case{"All", 5, "2 \u25b8 1: Alpha 1"}, Case{"Alpha", 1, "1: Alpha 1"},
                          Case{"Favorites", 0, "0: Alpha 1"}}) {
        show(c.collection);
        driver->pump();
        EXPECT_EQ(rowTexts(presets()).at(std::size_t(c.row)), c.text) << c.collection;
    }
    // The loop ended on Favorites, so this is the cell of the preset marked above, not yet
    // selected.
    const auto preset = std::dynamic_pointer_cast<PresetCell>(presets()->cellForRow({0, 0}));
    ASSERT_TRUE(preset);
    EXPECT_TRUE(preset->buttonStrip->isHidden());
    presets()->selectRow(IndexPath{0, 0}, false, UITableViewScrollPosition::none);
    EXPECT_FALSE(preset->buttonStrip->isHidden());
    EXPECT_EQ(preset->stripWidth->constant(), PresetCell::kStripWidth);

    struct Row {
        long row;
        bool edit, share;
    };
    // All offers neither button, Favorites can only be shared, and a numbered bank can be edited
    // and shared.
    for (const auto& r : {Row{0, false, false}, Row{2, false, true}, Row{3, true, true}}) {
        banks()->selectRow(IndexPath{0, r.row}, false, UITableViewScrollPosition::none);
        const auto cell = std::dynamic_pointer_cast<PresetCollectionCell>(banks()->cellForRow({0, r.row}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->stripWidth->constant(), PresetCollectionCell::kStripWidth);
        EXPECT_EQ(!cell->editButton->isHidden(), r.edit) << r.row;
        EXPECT_EQ(!cell->shareButton->isHidden(), r.share) << r.row;
    }
    EXPECT_EQ(rowTexts(banks()).at(3), "0: Beta");
    const auto unselected = std::dynamic_pointer_cast<PresetCollectionCell>(banks()->cellForRow({0, 4}));
    EXPECT_EQ(unselected->stripWidth->constant(), 0);
    // A cell that was never given a collection must still configure itself, with a fixed text.
    const auto lone = std::make_shared<PresetCollectionCell>();
    lone->configure();
    EXPECT_EQ(lone->textLabel()->text(), "No collection defined in cell");
}
}  // namespace

namespace {
// The texts drawn in the window whose words are `text`.
std::vector<CGRecordedOperation> drawn(UIWindow& window, const std::string& text) {
    // Pending layout is done first, so the recording shows the current state.
    window.layoutIfNeeded();
    CGRecordingContext rec(window.bounds().size, 1);
    window.layer()->render(rec);
    std::vector<CGRecordedOperation> found;
    for (const auto& op : rec.operations(CGRecordedOperation::Kind::text))
        if (op.text.text == text) found.push_back(op);
    return found;
}

TEST_F(PresetsPaneTest, TheInfoTextShowsOnceWrappedInItsBoxAndEditingItSwapsTheButtons) {
    const std::string info =
        "A layered electric piano: a bright tine sound over a soft string pad that fades in over two "
        "seconds. The mod wheel opens the filter of both layers.";
    // A changed copy: the bank keeps its own text, and the pane learns the new one from the
    // current preset.
    InstrumentPreset preset = bank("Beta")->presets[1];
    preset.infoText = info;
    conductor->setCurrentPreset(preset);
    driver->pump();
    const auto window = driver->window();
    auto shown = drawn(*window, info);
    ASSERT_EQ(shown.size(), 1u) << "the info text is shown once";
    EXPECT_GE(shown[0].lines.size(), 3u) << "a long text wraps";
    for (const auto& problem : fitProblems(*window)) ADD_FAILURE() << problem;

    const auto field = pane->presetDescriptionField.lock();
    const std::shared_ptr<UIButton> editing[] = {pane->doneEditingButton.lock(), pane->cancelEditingButton.lock()};
    const std::shared_ptr<UIButton> others[] = {pane->newPresetButton.lock(), pane->newBankButton.lock(),
                                                pane->reorderButton.lock(), pane->importButton.lock()};
    // The order matters: the second round cancels the edit that the first one began, and must
    // bring the stored text back.
    for (const bool whileEditing : {true, false}) {
        SCOPED_TRACE(whileEditing ? "editing" : "after cancel");
        if (whileEditing) {
            driver->tap(field);
            field->insertText(" New words.");
            driver->pump();
            EXPECT_EQ(drawn(*window, info + " New words.").size(), 1u) << "typed where it is shown";
        } else {
            driver->tap(pane->cancelEditingButton.lock());
            driver->pump();
            EXPECT_EQ(drawn(*window, info).size(), 1u);
        }
        for (const auto& b : editing) EXPECT_EQ(b->isHidden(), !whileEditing) << *b->currentTitle();
        for (const auto& b : others) EXPECT_EQ(b->isHidden(), whileEditing) << *b->currentTitle();
    }
}
}  // namespace

namespace {
TEST_F(PresetsPaneTest, APresetSavedUnderANewNameTakesTheInfoTextTheFieldShows) {
    InstrumentPreset preset = bank("Beta")->presets[0];
    preset.infoText = "Warm pad with a slow attack";
    conductor->setCurrentPreset(preset);
    driver->pump();
    show("Beta");
    // False asks for a save under the new name instead of a rename. The info text was set only on
    // the current preset, so finding it in the bank shows that the save took it along.
    pane->didFinishEditing("Fresh", false);
    const auto& saved = bank("Beta")->presets;
    const auto fresh = std::find_if(saved.begin(), saved.end(), [](const InstrumentPreset& p) { return p.name == "Fresh"; });
    ASSERT_NE(fresh, saved.end());
    EXPECT_EQ(fresh->infoText, "Warm pad with a slow attack");
}
}  // namespace

TEST_F(PresetsPaneTest, ShownAgainItListsWhatTheOtherProgramSavedMeanwhile) {
    // The other program (standalone or plug-in) on the same container adds a bank.
    PresetsManager other;
    ASSERT_TRUE(other.commitBank(other.makeBank("Delta", true)));
    // The bank is already stored, yet the pane still lists six rows until it appears again.
    EXPECT_EQ(rowTexts(banks()).size(), 6u);
    pane->viewWillAppear(false);
    driver->pump();
    // A label shows the bank's own number, which can skip: Delta is at row 6 with number 4 and no
    // bank has 3, so a row cannot be worked out from a number.
    EXPECT_EQ(rowTexts(banks()),
              (std::vector<std::string>{"All", "Alphabetical", "Favorites", "0: Beta", "1: Gamma", "2: Alpha", "4: Delta"}));
}
