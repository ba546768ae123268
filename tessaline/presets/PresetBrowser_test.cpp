/*
 * Drives a phone-style browser over three factory banks of two presets each (Beta, Gamma and Alpha
 * by number) and checks its rows, MIDI handling, saves, renames and buttons. The fixture joins one
 * manager, one conductor and one browser, so an edit made through one shows in the others. MIDI
 * calls run on a second thread and change nothing until the test runs the main loop. Results are
 * read back from the manager, the conductor and, for saves and renames, the bank files in the
 * container.
 */
#include "tessaline/presets/PresetBrowser.hpp"

#include <gtest/gtest.h>

#include <any>
#include <thread>

#include "platform/foundation/JSONFile.hpp"
#include "tessaline/testing/InstrumentRig.hpp"
#include "tessaline/testing/PresetsFixture.hpp"

namespace {
class PresetBrowserTest : public InstrumentTest {
protected:
    ContainerFixture container;
    std::shared_ptr<PresetsManager> manager;
    std::shared_ptr<PresetBrowser> browser;

    void SetUp() override {
        InstrumentTest::SetUp();
        // The factory banks must exist before the manager does, because its constructor loads the
        // banks at once.
        writeFactoryBanks(*assets);
        makeConductor();
        manager = std::make_shared<PresetsManager>();
        browser = PresetBrowser::create(manager, conductor, false);
        browser->viewDidLoad();
    }
    void TearDown() override {
        browser.reset();
        InstrumentTest::TearDown();
    }

    // Selects a row by its name in the manager's full list, so automatic lists and banks are
    // reached alike. An unknown name fails the test instead of leaving the former row shown.
    void show(const std::string& name) {
        for (const auto& row : manager->fullList())
            if (row->name == name) return browser->selectCollection(*row);
        FAIL() << name;
    }
    // Takes both calls to stand in for a loaded preset: the first sets the sound, the second tells
    // the conductor which preset it belongs to.
    void load(const InstrumentPreset& preset) {
        conductor->applyPresetValues(preset);
        conductor->setCurrentPreset(preset);
    }
    // Gives "none" without a current preset, and also for the placeholder preset of that name
    // which the MIDI test puts in before each row.
    std::string current() const {
        const auto p = conductor->currentPreset();
        return p ? p->name : "none";
    }
    // As the MIDI client delivers it: on another thread.
    template <class F>
    void fromMIDIThread(F f) {
        // Joining at once means the call has returned before the test goes on, so only work queued
        // for the main loop is still open. It also keeps lambdas that capture locals by reference
        // valid.
        std::thread(f).join();
    }
};

TEST_F(PresetBrowserTest, RowsAndCells) {
    EXPECT_EQ(browser->visibleCollectionName, "Beta");  // the first bank by number
    EXPECT_EQ(browser->heightForRow(), 32);
    EXPECT_EQ(PresetBrowser::create(manager, nullptr, true)->heightForRow(), 44);
    using T = PresetBrowser::Table;
    ASSERT_EQ(browser->numberOfRows(T::banks), 6u);
    std::vector<std::string> rows;
    for (std::size_t r = 0; r < 6; ++r) {
        const auto cell = browser->bankCell(r);
        rows.push_back(cell.collection->name + "#" + cell.bankText.value_or("-"));
    }
    // Three automatic rows come first and carry no number, then the banks by number, which is not
    // the order of their names.
    EXPECT_EQ(rows, (std::vector<std::string>{"All#-", "Alphabetical#-", "Favorites#-", "Beta#0", "Gamma#1", "Alpha#2"}));
    EXPECT_EQ(browser->bankCell(6).collection, nullptr);

    // Inside a bank the label leaves out the bank number; in "All" below it is needed to tell the
    // banks apart.
    EXPECT_EQ(browser->presetCell(1).label(), "1: Beta 1");
    show("All");
    EXPECT_EQ(browser->numberOfRows(T::presets), 6u);
    // "All" joins the banks by number: Beta fills rows 0 and 1, Gamma 2 and 3, Alpha 4 and 5. Row
    // 5 is therefore program 1 of bank 2.
    EXPECT_EQ(browser->presetCell(5).label(), "2 \u25b8 1: Alpha 1");
    EXPECT_FALSE(browser->presetCell(6).preset);

    // A Favorites row shows the bank's record, and a blank once no bank holds it.
    auto gamma0 = manager->bank("Gamma").presets[0];
    // The order matters: Favorites takes its copy before the rename, and the rename skips
    // Favorites. The new name in the cell below can thus only come from Gamma's record.
    manager->toggleFavorite(gamma0);
    manager->renamePreset(gamma0, "Renamed");
    show("Favorites");
    EXPECT_EQ(browser->presetCell(0).label(), "0: Renamed");
    EXPECT_TRUE(browser->presetCell(0).isFavorite);
    auto gamma = manager->bank("Gamma");
    gamma.removePreset(gamma0);
    manager->commitBank(gamma);
    // Removing the preset from its bank leaves the copy in Favorites, so the row still counts
    // while its cell is blank.
    EXPECT_EQ(browser->numberOfRows(T::presets), 1u);
    EXPECT_FALSE(browser->presetCell(0).preset);
    browser->visibleCollectionName = "Nothing";
    EXPECT_EQ(browser->numberOfRows(T::presets), 0u);
}

TEST_F(PresetBrowserTest, ProgramChangeLoadsFromTheShownRowOnTheMainQueue) {
    struct Row {
        bool omni;
        std::uint8_t listening, channel, program;
        const char* shown;
        const char* loaded;
    };
    // With omni off only the listening channel counts, so channel 4 is ignored when listening on
    // 3. Programs index the shown list: 2 is past Beta's two presets, 4 in "All" is Alpha 0, and 5
    // in "Alphabetical" is Gamma 1.
    const std::vector<Row> rows = {
        {false, 3, 3, 1, "Beta", "Beta 1"},   {false, 3, 4, 1, "Beta", "none"},  {true, 3, 4, 1, "Beta", "Beta 1"},
        {true, 0, 0, 2, "Beta", "none"},      {true, 0, 0, 4, "All", "Alpha 0"}, {true, 0, 9, 5, "Alphabetical", "Gamma 1"},
        {true, 0, 0, 127, "All", "none"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.shown) + " program " + std::to_string(row.program));
        // Each case starts from a placeholder, so a preset loaded by the case before cannot pass
        // for a result.
        conductor->replaceCurrentPreset(InstrumentPreset("none"));
        conductor->omniMode = row.omni;
        conductor->midiChannelIn = row.listening;
        show(row.shown);
        fromMIDIThread([&] { browser->receivedMIDIProgramChange(row.program, row.channel, std::nullopt, 0); });
        EXPECT_EQ(current(), "none");  // nothing until the main queue runs
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(current(), row.loaded);
    }
    // The Favorites row plays the copy kept there.
    const auto beta1 = manager->bank("Beta").presets[1];
    manager->toggleFavorite(beta1);
    manager->renamePreset(beta1, "Changed");
    show("Favorites");
    fromMIDIThread([&] { browser->receivedMIDIProgramChange(0, 0, std::nullopt, 0); });
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(current(), "Beta 1");
}

TEST_F(PresetBrowserTest, BankSelectShowsTheNthBank) {
    struct Row {
        std::uint8_t controller, value, channel;
        const char* shown;
    };
    conductor->omniMode = false;
    conductor->midiChannelIn = 2;
    // The value counts banks by number from 0, so 2 is Alpha and 3 is past the end. Controller 32,
    // controller 7 and a message on channel 5 must leave the shown row alone.
    const std::vector<Row> rows = {
        {0, 2, 2, "Alpha"}, {0, 1, 2, "Gamma"}, {0, 3, 2, "All"}, {32, 1, 2, "All"}, {0, 1, 5, "All"}, {7, 0, 2, "All"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.controller) + " " + std::to_string(row.value));
        // Starting from "All", which no bank select can reach, makes an ignored message
        // distinguishable from an obeyed one.
        show("All");
        fromMIDIThread([&] { browser->receivedMIDIController(row.controller, row.value, row.channel, std::nullopt, 0); });
        EXPECT_EQ(browser->visibleCollectionName, "All");
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(browser->visibleCollectionName, row.shown);
    }
    // A browser gone before the queue runs is left alone.
    fromMIDIThread([&] { browser->receivedMIDIController(0, 0, 2, std::nullopt, 0); });
    browser.reset();
    RunLoop::main().runUntilIdle();
}

TEST_F(PresetBrowserTest, SavingUnderTheSameNameKeepsThePresetItself) {
    // Every field that a save could lose gets a value of its own before the preset is stored and
    // loaded.
    auto beta0 = manager->bank("Beta").presets[0];
    beta0.bankNumber = 4;
    beta0.programChangeNumber = 9;
    beta0.position = 7;
    beta0.originalUid = "first";
    beta0.infoText = "kept";
    manager->updatePreset(beta0, beta0);
    auto alpha = manager->bank("Alpha");
    // The same uid now sits in two banks, and a save has to reach both. Committing gives Alpha's
    // copy position 2, its place in that bank, so the 7 expected below shows that the whole record
    // was replaced.
    alpha.presets.push_back(beta0);
    manager->commitBank(alpha);
    // Favorites takes its copy now, before the save, and still has the single parameter value of
    // the fixture preset when it is checked below.
    manager->toggleFavorite(beta0);
    load(beta0);
    set(BaseParameter::mainVolume, 0.25f);
    conductor->setModwheelDest(ModwheelDestination::layer2Volume);
    PostedNotices posts;

    browser->didFinishEditing("Beta 0", false);
    for (const auto& bank : {manager->bank("Beta"), manager->bank("Alpha")}) {
        SCOPED_TRACE(bank.name);
        // The preset is first in Beta, but was appended behind Alpha's own two, hence index 2.
        const auto& saved = bank.name == "Beta" ? bank.presets[0] : bank.presets[2];
        EXPECT_EQ(saved.uid, beta0.uid);
        EXPECT_EQ(saved.originalUid, "first");
        EXPECT_EQ(saved.bankNumber, 4);
        EXPECT_EQ(saved.programChangeNumber, 9);
        EXPECT_EQ(saved.position, 7);
        EXPECT_EQ(saved.infoText, "kept");
        EXPECT_EQ(saved.modWheelDestination, ModwheelDestination::layer2Volume);
        // The fixture preset has one parameter value; a save gathers the instrument's full set of
        // 40.
        EXPECT_EQ(saved.parameterValues.size(), 40u);
        EXPECT_EQ(saved.parameterValues[0]->value(), 0.25f);
    }
    // The Favorites copy stays as marked, and its row still finds the preset.
    EXPECT_EQ(manager->favoritesBank().presets[0].parameterValues.size(), 1u);
    show("Favorites");
    EXPECT_EQ(browser->presetCell(0).label(), "0: Beta 0");
    EXPECT_EQ(conductor->currentPreset()->parameterValues.size(), 40u);
    const auto loaded = posts.named(PresetLoaded);
    // Saving into two banks still posts a single notice, which carries the saved preset and names
    // the conductor as its sender.
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(std::any_cast<InstrumentPreset>(loaded[0].userInfo.at("preset")).uid, beta0.uid);
    EXPECT_EQ(loaded[0].object, &conductor->uid);
    // And in the file.
    EXPECT_EQ(PresetBank::decode(readJSONFile((container.root / "PresetBanks/Beta.t2000.bank.json").string()))
                  .presets[0].modWheelDestination,
              ModwheelDestination::layer2Volume);
}

TEST_F(PresetBrowserTest, SavingUnderANewNameAppendsToTheVisibleBank) {
    load(manager->bank("Gamma").presets[1]);
    conductor->setModwheelDest(ModwheelDestination::tremolo);
    // "All" is no bank, so the save falls back to the bank that holds the current preset, which is
    // Gamma.
    show("All");
    browser->presetDescription = "Described";
    browser->didFinishEditing("Fresh", false);
    const auto gamma = manager->bank("Gamma");
    ASSERT_EQ(gamma.presets.size(), 3u);
    EXPECT_EQ(gamma.presets[2].name, "Fresh");
    EXPECT_EQ(gamma.presets[2].infoText, "Described");
    EXPECT_EQ(gamma.presets[2].modWheelDestination, ModwheelDestination::tremolo);
    EXPECT_EQ(browser->visibleCollectionName, "Gamma");
    EXPECT_EQ(current(), "Fresh");

    // A sound in no bank goes to "User Bank", which joins the banks and keeps what is saved next.
    conductor->replaceCurrentPreset(InstrumentPreset("savedState"));
    show("Alphabetical");
    browser->didFinishEditing("One", false);
    // Showing "All" again leaves the choice to the current preset, now "One" in "User Bank", so
    // "Two" lands beside it and no second bank is made.
    show("All");
    browser->didFinishEditing("Two", false);
    EXPECT_EQ(browser->visibleCollectionName, "User Bank");
    const auto user = manager->bank("User Bank");
    EXPECT_EQ(user.presets.size(), 2u);
    // The three factory banks and "User Bank" make four; the disk count below is five because
    // Favorites has a file too.
    EXPECT_EQ(manager->banksInNumberOrder().size(), 4u);
    EXPECT_EQ(DiskManager().loadBanks()->size(), 5u);
}

TEST_F(PresetBrowserTest, RenamingPresetsAndBanks) {
    testing::internal::CaptureStdout();
    // Without a current preset there is nothing to rename, and the call only writes one line to
    // the log.
    browser->didFinishEditing("X", true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "deboog: didFinishEditing fail - conductor isNil: false currentPreset isNil: true\n");
    load(manager->bank("Beta").presets[0]);
    // A preset's own name does not count as taken, so renaming it to itself adds no number.
    browser->didFinishEditing("Beta 0", true);
    EXPECT_EQ(current(), "Beta 0");
    // "Alpha 1" belongs to another preset, so the name counts up to the next free one, "Alpha 2".
    browser->didFinishEditing("Alpha 1", true);
    EXPECT_EQ(current(), "Alpha 2");
    EXPECT_EQ(manager->bank("Beta").presets[0].name, "Alpha 2");

    browser->renameBank(manager->bank("Beta"), "Beta");
    EXPECT_TRUE(container.exists("PresetBanks/Beta.t2000.bank.json"));
    testing::internal::CaptureStdout();
    // "Gamma" is taken by another bank, so Beta becomes "Gamma 1" and its file moves with it.
    browser->renameBank(manager->bank("Beta"), "Gamma");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "deboog: did rename bank Beta to Gamma 1\n");
    EXPECT_FALSE(container.exists("PresetBanks/Beta.t2000.bank.json"));
    EXPECT_TRUE(container.exists("PresetBanks/Gamma 1.t2000.bank.json"));

    // A rename whose save fails keeps the old file.
    auto big = manager->bank("Gamma 1");
    // Twenty added to Beta's two make 22 presets, all of which must survive the failed rename.
    for (int i = 0; i < 20; ++i) big.presets.push_back(fixturePreset("p" + std::to_string(i), "u" + std::to_string(i)));
    manager->commitBank(big);
    const std::string before = container.read("PresetBanks/Gamma 1.t2000.bank.json");
    {
        // The failure lasts for this block only; the checks after it read the container in its
        // normal state.
        FailingWrites failing(container.root / "PresetBanks");
        testing::internal::CaptureStdout();
        EXPECT_FALSE(browser->renameBank(manager->bank("Gamma 1"), "Elsewhere"));
        testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(container.read("PresetBanks/Gamma 1.t2000.bank.json"), before);
    // Asking for a name that no bank has gives a new, empty bank, so the size would be 0 here if
    // memory had taken the new name.
    EXPECT_EQ(manager->bank("Gamma 1").presets.size(), big.presets.size()) << "memory keeps the stored name";
    EXPECT_FALSE(container.exists("PresetBanks/Elsewhere.t2000.bank.json"));
}

TEST_F(PresetBrowserTest, EditingTheDescriptionSwapsTheButtons) {
    // Reads the six flags in the order they are declared, so one comparison covers a whole button
    // state.
    const auto shown = [&] {
        const auto& b = browser->buttons;
        return std::vector<bool>{b.doneEditing, b.cancelEditing, b.newPreset, b.newBank, b.reorder, b.import};
    };
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true, true, true, true}));
    browser->textViewDidBeginEditing();
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, false, false, false, false}));
    browser->endEditing();
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true, true, true, true}));
    EXPECT_TRUE(browser->showsDoneToolbar());
}
}  // namespace
