/*
 * Drives the preset browser pane in a simulated window and checks what its pop-overs, buttons,
 * file imports and sharing do to the banks. The pane, the manager and the conductor are shared
 * state: an action enters through the pane or a pop-over, and the tests then read the result from
 * the manager's banks, the conductor's current preset, the container's files and the controller
 * presented on top. Many steps pump the driver before looking at what is presented. The failure
 * tests take a snapshot, make writing fail inside a block, and then expect an alert and unchanged
 * data.
 */
#include "tessaline/screens/PresetSavePopOver.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/testing/UITestDriver.hpp"
#include "platform/uikit/UIAlertController.hpp"
#include "platform/uikit/UIStoryboard.hpp"
#include "tessaline/screens/PresetsController.hpp"
#include "tessaline/testing/InstrumentRig.hpp"
#include "tessaline/testing/PresetsFixture.hpp"

namespace {
// Common ground for the tests below. GoogleTest builds a new fixture for each test, so the banks,
// the pane and the current preset do not carry over from one test to the next.
class SavePopOverTest : public InstrumentTest {
protected:
    // The order matters: the factory banks are written first, the storyboard is registered before
    // it is looked up by name, and the pane receives its manager and conductor before the driver
    // shows it.
    void SetUp() override {
        InstrumentTest::SetUp();
        writeFactoryBanks(*assets);
        makeConductor();
        PresetsController::registerStoryboard();
        driver = std::make_unique<UITestDriver>(CGSize{1024, 768});
        pane = std::static_pointer_cast<PresetsController>(
            UIStoryboard::named("PresetsPanel")->instantiateViewController("PresetsController"));
        pane->presetsList = manager = std::make_shared<PresetsManager>();
        pane->conductor = conductor;
        driver->show(pane);
        driver->pump();
    }
    // Drops the fixture's hold on the pane before the driver goes, and leaves the base class's
    // teardown for last. The manager and the container are members, so they last until the fixture
    // itself is destroyed.
    void TearDown() override {
        pane.reset();
        driver.reset();
        InstrumentTest::TearDown();
    }
    // Performs the segue and returns what is then presented. The result is null when nothing, or a
    // controller of another type, is on top, so callers assert it before use.
    std::shared_ptr<PresetSavePopOver> open(const std::string& segue) {
        pane->performSegue(segue, pane);
        driver->pump();
        return std::dynamic_pointer_cast<PresetSavePopOver>(driver->presented());
    }
    // Reads the manager's banks in memory, not the files. An unknown bank gives an empty list,
    // just as a bank without presets does, so an empty result alone does not tell the two apart.
    std::vector<std::string> names(const std::string& bankName) const {
        std::vector<std::string> list;
        for (const auto& b : manager->banksLoaded)
            if (b.name == bankName)
                for (const auto& p : b.presets) list.push_back(p.name);
        return list;
    }
    // Makes the first preset of the lowest-numbered bank current, which the tests rely on being
    // "Beta 0". Applying the values and recording the current preset are separate calls, and both
    // are needed.
    void load() {
        const auto p = manager->banksInNumberOrder().front().presets[0];
        conductor->applyPresetValues(p);
        conductor->setCurrentPreset(p);
        driver->pump();
    }
    // As a member it is constructed before SetUp writes the factory banks, and it is destroyed
    // after the pane, the driver and the manager, which are declared later.
    ContainerFixture container;
    // The same object the pane works on, so a test can change banks behind the pane's back and see
    // the pane's own changes at once.
    std::shared_ptr<PresetsManager> manager;
    std::unique_ptr<UITestDriver> driver;
    std::shared_ptr<PresetsController> pane;
};

// Follows one name from proposal to storage: the field is edited by keys and by pasting, saved,
// and then offered again by the rename pop-over.
TEST_F(SavePopOverTest, TheNameIsProposedAndSavedAsTyped) {
    auto pop = open("SegueToSave");
    ASSERT_TRUE(pop);
    EXPECT_EQ(pop->nameTextField.lock()->text(), std::optional<std::string>("New Preset")) << "no current preset";
    EXPECT_FALSE(pop->isEditingPreset);
    pop->dismiss(false);
    load();
    pop = open("SegueToSave");
    EXPECT_EQ(pop->nameTextField.lock()->text(), std::optional<std::string>("Beta 0"));
    const auto field = pop->nameTextField.lock();
    driver->tap(field);
    // Six backspaces for the six characters of the proposed "Beta 0", which leaves the field empty
    // before typing.
    for (int i = 0; i < 6; ++i) driver->window()->typeBackspace();  // "Beta 0"
    driver->type("New Fl\u00fc\n");  // Return closes the keyboard only
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(driver->presented(), pop);
    field->becomeFirstResponder();
    driver->window()->typeBackspace();  // a whole two-byte character
    driver->type("\u00fcte");
    // The backspace left "New Fl", and typing made it "New Flüte". The line break in the pasted
    // text becomes a space, giving "New Flüte 2/3 x", whereas a typed line break acted as Return.
    field->paste(" 2/3\nx");
    EXPECT_EQ(field->text(), std::optional<std::string>("New Fl\u00fcte 2/3 x"));
    driver->tap(pop->saveButton.lock());
    driver->pump();
    EXPECT_EQ(driver->presented(), nullptr);
    const auto shown = pane->visibleCollection();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->presets.back().name, "New Fl\u00fcte 2/3 x") << "into the shown bank, as typed";
    ASSERT_TRUE(conductor->currentPreset());
    EXPECT_EQ(conductor->currentPreset()->name, "New Fl\u00fcte 2/3 x");

    // The saved preset is now current, so the rename pop-over proposes its name. Cancel must leave
    // that name in the bank.
    pop = open("SegueToEdit");
    ASSERT_TRUE(pop);
    EXPECT_TRUE(pop->isEditingPreset);
    EXPECT_EQ(pop->nameTextField.lock()->text(), std::optional<std::string>("New Fl\u00fcte 2/3 x"));
    driver->tap(pop->cancelButton.lock());
    driver->pump();
    EXPECT_EQ(driver->presented(), nullptr);
    EXPECT_EQ(names("Beta").back(), "New Fl\u00fcte 2/3 x") << "cancel changes nothing";
}

TEST_F(SavePopOverTest, AFieldThatNeverHeldTextSavesUnnamed) {
    // The pop-over opens even without a current preset, but it has no delegate, so there is nobody
    // to receive a new name.
    EXPECT_FALSE(open("SegueToEdit")->delegate.lock()) << "a rename needs a current preset";
    driver->presented()->dismiss(false);
    load();
    auto pop = open("SegueToSave");
    ASSERT_TRUE(pop);
    // Opening the pop-over filled in a proposal, so the text is set back to no value at all. That
    // is the state for which the save falls back to "Unnamed".
    pop->nameTextField.lock()->setText(std::nullopt);
    pop->save();
    driver->pump();
    EXPECT_EQ(names("Beta").back(), "Unnamed");
}
}  // namespace

namespace {
// Covers the editor with a bank shown and then with none. Saving closes it in the first case and
// leaves it open in the second.
TEST_F(SavePopOverTest, TheBankEditorRenamesTheShownBankWithTheTextAsTyped) {
    pane->performSegue("SegueToBankEdit", pane);
    driver->pump();
    auto editor = std::dynamic_pointer_cast<BankEditorPopOver>(driver->presented());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->nameTextField.lock()->text(), std::optional<std::string>("Beta"));
    EXPECT_EQ(editor->preferredContentSize(), (CGSize{300, 320}));
    // The editor passes on "Gamma" as typed. Since that name is in use, the bank ends up as "Gamma
    // 1" with both of its presets.
    editor->nameTextField.lock()->setText("Gamma");  // taken: the browser makes it unique
    editor->save();
    driver->pump();
    EXPECT_EQ(driver->presented(), nullptr);
    EXPECT_TRUE(names("Beta").empty());
    EXPECT_EQ(names("Gamma 1").size(), 2u) << "renamed, and made unique by the owner";

    // "All" is a row of the list without a bank behind it, so the editor opened next has nothing
    // to rename and shows its placeholder text.
    for (const auto& row : manager->fullList())
        if (row->name == "All") pane->selectCollection(*row);
    pane->performSegue("SegueToBankEdit", pane);
    driver->pump();
    editor = std::dynamic_pointer_cast<BankEditorPopOver>(driver->presented());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->nameTextField.lock()->text(), std::optional<std::string>("no bank set for popover"));
    editor->save();
    driver->pump();
    EXPECT_EQ(driver->presented(), editor) << "without a bank, save does nothing";
    driver->tap(editor->cancelButton.lock());
    EXPECT_EQ(driver->presented(), nullptr);
}
}  // namespace

namespace {
// The volume is moved to 0.95 first, so that finding the default afterwards shows the new preset's
// values were applied to the sound and not merely stored.
TEST_F(SavePopOverTest, ANewPresetStartsFromTheDefaultsInTheShownBankOrTheUserBank) {
    set(BaseParameter::mainVolume, 0.95f);
    pane->newPreset();
    driver->pump();
    EXPECT_EQ(names("Beta").back(), "Init Preset");
    EXPECT_NEAR(get(BaseParameter::mainVolume), BaseParameter(BaseParameter::mainVolume).defaultNormalizedValue(), 1e-6);
    EXPECT_EQ(conductor->currentPreset()->name, "Init Preset");

    // With "All" selected there is no shown bank to add to, so the preset goes to "User Bank".
    // That bank is made on the spot, holds just this one preset, becomes the shown bank and is
    // written to disk.
    for (const auto& row : manager->fullList())
        if (row->name == "All") pane->selectCollection(*row);
    pane->newPreset();
    EXPECT_EQ(names("User Bank").size(), 1u);
    EXPECT_EQ(pane->visibleCollection()->name, "User Bank");
    EXPECT_TRUE(container.exists(DiskManager::bankPath("User Bank")));
}

// Two ways to fail: the bank file cannot be written, or no bank can be made. Both must leave the
// banks and the sound as they were and tell the user.
TEST_F(SavePopOverTest, ANewPresetThatCannotBeStoredChangesNothing) {
    set(BaseParameter::mainVolume, 0.95f);
    // Large enough that writing the bank fails under FailingWrites.
    PresetBank beta = *std::find_if(manager->banksLoaded.begin(), manager->banksLoaded.end(),
                                    [](const PresetBank& b) { return b.name == "Beta"; });
    beta.presets[0].infoText = std::string(8000, 'x');
    manager->updateBankInMemory(beta);
    // Taken after the enlarged bank was put into memory, so the comparison below measures
    // newPreset alone.
    const auto before = container.files();
    const auto banksBefore = manager->banksLoaded.size();
    {
        // The guard is destroyed at the end of this block, so it covers the call and nothing that
        // follows.
        FailingWrites failing(container.root / "PresetBanks");
        pane->newPreset();
    }
    driver->pump();
    auto alert = std::dynamic_pointer_cast<UIAlertController>(driver->presented());
    ASSERT_TRUE(alert);
    EXPECT_NE(alert->message().find("PresetBanks/Beta.t2000.bank.json"), std::string::npos) << alert->message();
    // The first alert has to be gone before the second half, or it could be mistaken for the one
    // about the bank limit.
    pane->dismiss(false);
    ASSERT_EQ(driver->presented(), nullptr);
    EXPECT_EQ(names("Beta").size(), 2u);
    EXPECT_EQ(container.files(), before);
    EXPECT_EQ(manager->banksLoaded.size(), banksBefore);
    EXPECT_FLOAT_EQ(get(BaseParameter::mainVolume), 0.95f) << "the sound stays";

    // No "User Bank" and every bank number taken: no bank is made.
    while (manager->banksLoaded.size() < 256)
        manager->banksLoaded.push_back(PresetBank(std::nullopt, "Bank " + std::to_string(manager->banksLoaded.size())));
    // Selecting "All" takes away the shown bank, which forces newPreset to look for "User Bank".
    // With 256 banks loaded it cannot add one.
    for (const auto& row : manager->fullList())
        if (row->name == "All") pane->selectCollection(*row);
    pane->newPreset();
    alert = std::dynamic_pointer_cast<UIAlertController>(driver->presented());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Bank limit reached");
    EXPECT_EQ(manager->banksLoaded.size(), 256u);
    EXPECT_TRUE(names("User Bank").empty());
    EXPECT_FLOAT_EQ(get(BaseParameter::mainVolume), 0.95f);
}
}  // namespace

namespace {
// Unlike newPreset, the new bank button leaves the sound alone: the volume stays at 0.95 although
// the bank arrives with an init preset. A new preset made afterwards joins that bank as its last
// entry.
TEST_F(SavePopOverTest, TheNewBankButtonAddsAUserBankWithItsInitPresetAndKeepsTheSound) {
    set(BaseParameter::mainVolume, 0.95f);
    driver->tap(pane->newBankButton.lock());
    driver->pump();
    ASSERT_TRUE(pane->visibleCollection());
    EXPECT_EQ(pane->visibleCollection()->name, "User Bank");
    EXPECT_EQ(names("User Bank"), std::vector<std::string>{"User Bank Init Preset"});
    EXPECT_FLOAT_EQ(get(BaseParameter::mainVolume), 0.95f);
    driver->tap(pane->newPresetButton.lock());
    EXPECT_EQ(names("User Bank").back(), "Init Preset") << "into the bank shown";
}
}  // namespace

namespace {
// Adds picked files, selection by name and alert lookup to the fixture. The tests for sharing,
// duplicating and editing the info text use it too.
class ImportTest : public SavePopOverTest {
protected:
    // Writes the contents as given and returns the file's URL. The stream is a temporary, so the
    // file is closed before the URL is built. A second call with the same name replaces the
    // contents.
    URL file(const std::string& name, const std::string& contents) {
        const auto folder = container.root / "Picked";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / name, std::ios::binary) << contents;
        return URL::fileURLWithPath((folder / name).string());
    }
    // Selects the row with this name. When no row matches, the selection stays as it was and no
    // failure is reported here.
    void show(const std::string& collection) {
        for (const auto& row : manager->fullList())
            if (row->name == collection) pane->selectCollection(*row);
        driver->pump();
    }
    // Pumps first, so an alert raised by the last action has been presented. Null means that
    // nothing, or something other than an alert, is on top.
    std::shared_ptr<UIAlertController> alert() {
        driver->pump();
        return std::dynamic_pointer_cast<UIAlertController>(driver->presented());
    }
};

// A preset file goes into the shown bank or the import bank, a bank file becomes a bank of its
// own, and a name with neither ending is ignored without an alert.
TEST_F(ImportTest, APickedFileIsRoutedByTheEndOfItsName) {
    const URL preset = file("a t2000.preset.json", fixturePreset("Solo", "solo-uid").json().dump());
    show("Beta");
    pane->documentPicker(preset);
    EXPECT_EQ(names("Beta").back(), "Solo") << "into the bank shown";
    ASSERT_TRUE(conductor->currentPreset());
    EXPECT_EQ(conductor->currentPreset()->name, "Solo");

    // The favourites do not take imports. The preset goes to "Import Bank" instead, which the
    // first import creates and the second finds again.
    show("Favorites");
    pane->documentPicker(preset);
    pane->documentPicker(preset);
    const auto imported = names("Import Bank");
    ASSERT_EQ(imported.size(), 2u) << "a second import finds the same bank";
    // "Solo" already exists in Beta, and the same file comes in twice. Both copies get names that
    // differ from "Solo" and from each other.
    EXPECT_NE(imported[0], imported[1]);
    EXPECT_NE(imported[0], "Solo");
    // Refers into the manager's vector, so it is used before the next import adds a bank, which
    // may move the elements.
    const auto& bank = *std::find_if(manager->banksLoaded.begin(), manager->banksLoaded.end(),
                                     [](const PresetBank& b) { return b.name == "Import Bank"; });
    // Presets are found by uid, for instance when stepping, so two copies with one uid could not
    // be told apart.
    EXPECT_NE(bank.presets[0].uid, bank.presets[1].uid);
    EXPECT_TRUE(container.exists(DiskManager::bankPath("Import Bank")));
    EXPECT_EQ(pane->visibleCollection()->name, "Import Bank") << "the bank of the current preset shows";

    pane->documentPicker(file("b t2000.bank.json", fixtureBank("Delta", 9, "00000000-0000-4000-8000-0000000000D4").json().dump()));
    ASSERT_TRUE(pane->visibleCollection());
    EXPECT_EQ(pane->visibleCollection()->name, "Delta");
    EXPECT_EQ(names("Delta").size(), 2u);
    EXPECT_EQ(alert(), nullptr);

    const auto before = container.files();
    const auto banksBefore = manager->banksLoaded.size();
    pane->documentPicker(file("notes.txt", "{}"));
    EXPECT_EQ(alert(), nullptr) << "another name is ignored";
    EXPECT_EQ(manager->banksLoaded.size(), banksBefore);
}

// No load() is made here, so the absence of a current preset at the end of each case shows that a
// failed import selected nothing.
TEST_F(ImportTest, AFileThatCannotBeReadOrStoredShowsAnAlertAndChangesNothing) {
    show("Beta");
    // Large enough that writing the bank fails under FailingWrites.
    InstrumentPreset big = fixturePreset("Big", "big-uid");
    big.infoText = std::string(8000, 'x');
    struct Case {
        const char* name;
        std::string contents;
        bool readOnly;
        const char* named;  // in the alert
    };
    // The first two are cut-off JSON, the next two parse but hold neither a preset nor a bank, and
    // the last is a valid preset that fails only when its bank is written. The alert names the
    // picked file, the reason or the bank file accordingly.
    const std::vector<Case> cases = {
        {"broken t2000.preset.json", "{\"name\": \"x\", ", false, "broken t2000.preset.json"},
        {"broken t2000.bank.json", "[1, 2", false, "broken t2000.bank.json"},
        {"empty t2000.bank.json", "{}", false, "it is not a preset or bank file"},
        {"list t2000.preset.json", "[1]", false, "it is not a preset or bank file"},
        {"c t2000.preset.json", big.json().dump(), true,
         "PresetBanks/Beta.t2000.bank.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The picked file is written before the snapshot, so it cannot count as a change.
        const URL url = file(c.name, c.contents);
        const auto before = container.files();
        const auto banks = manager->banksLoaded;
        {
            // The optional turns on failing writes only for the case that asks for them, and ends
            // them with the block.
            std::optional<FailingWrites> failing;
            if (c.readOnly) failing.emplace(container.root / "PresetBanks");
            pane->documentPicker(url);
        }
        const auto shown = alert();
        ASSERT_TRUE(shown);
        EXPECT_NE(shown->message().find(c.named), std::string::npos) << shown->message();
        // Closes this alert so that the next case cannot pass on a leftover one.
        pane->dismiss(false);
        EXPECT_EQ(container.files(), before);
        EXPECT_EQ(manager->banksLoaded.size(), banks.size());
        EXPECT_EQ(names("Beta").size(), 2u);
        EXPECT_FALSE(conductor->currentPreset());
    }
}

// The copy goes directly after its original and becomes current: "Beta 0", the copy, "Beta 1".
// When the bank cannot be written, neither the list nor the current preset may change.
TEST_F(ImportTest, DuplicateLoadsACopyAfterTheCurrentPresetOrChangesNothingWhenUnwritten) {
    pane->duplicatePreset();  // no current preset
    EXPECT_EQ(names("Beta").size(), 2u);
    load();
    pane->duplicatePreset();
    driver->pump();
    const auto list = names("Beta");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], "Beta 0");
    EXPECT_NE(list[1], "Beta 0");
    EXPECT_EQ(conductor->currentPreset()->name, list[1]);
    EXPECT_NE(container.read(DiskManager::bankPath("Beta")).find(list[1]), std::string::npos) << "written";

    PresetBank beta = *std::find_if(manager->banksLoaded.begin(), manager->banksLoaded.end(),
                                    [](const PresetBank& b) { return b.name == "Beta"; });
    beta.presets[0].infoText = std::string(8000, 'x');
    manager->updateBankInMemory(beta);
    const auto before = container.files();
    // By now the current preset is the copy made above, so this is the copy's uid and not that of
    // "Beta 0".
    const auto current = conductor->currentPreset()->uid;
    {
        FailingWrites failing(container.root / "PresetBanks");
        pane->duplicatePreset();
    }
    const auto shown = alert();
    ASSERT_TRUE(shown);
    EXPECT_NE(shown->message().find("PresetBanks/Beta.t2000.bank.json"), std::string::npos);
    EXPECT_EQ(names("Beta").size(), 3u);
    EXPECT_EQ(container.files(), before);
    EXPECT_EQ(conductor->currentPreset()->uid, current);
}
}  // namespace

namespace {
// Shares the same preset twice, so the second saved copy meets a file of the same name. The
// temporary file must exist while the sheet is up and be gone after saving.
TEST_F(ImportTest, ShareSavesACopyAndRemovesTheTemporaryFile) {
    const auto docs = container.root / "Docs";
    const char* old = std::getenv("XDG_DOCUMENTS_DIR");
    // Copied into a string because the pointer from getenv may become invalid once setenv changes
    // the variable.
    const std::optional<std::string> before = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("XDG_DOCUMENTS_DIR", docs.c_str(), 1);
    pane->sharePreset();
    EXPECT_EQ(driver->presented(), nullptr) << "nothing to share without a current preset";
    load();
    for (int round = 0; round < 2; ++round) {
        pane->sharePreset();
        driver->pump();
        const auto sheet = std::dynamic_pointer_cast<UIActivityViewController>(driver->presented());
        ASSERT_TRUE(sheet);
        const std::string temporary = sheet->activityItems.at(0).path();
        EXPECT_TRUE(std::filesystem::exists(temporary));
        ASSERT_TRUE(sheet->save());
        driver->pump();
        EXPECT_FALSE(std::filesystem::exists(temporary));
    }
    std::vector<std::string> saved;
    for (const auto& e : std::filesystem::directory_iterator(docs)) saved.push_back(e.path().filename().string());
    // Directory iteration has no fixed order. After sorting, the name with " 2" comes first
    // because a space sorts before a dot, so saved[1] is the copy without a number.
    std::sort(saved.begin(), saved.end());
    const std::string stem = DiskManager::fileStem("Beta 0");
    EXPECT_EQ(saved, (std::vector<std::string>{stem + " 2.t2000.preset.json", stem + ".t2000.preset.json"}))
        << "the second copy beside the first, not over it";
    pane->documentPicker(URL::fileURLWithPath((docs / saved[1]).string()));
    EXPECT_EQ(names("Beta").size(), 3u) << "a shared copy imports again";
    // The environment belongs to the whole process, so the earlier value is put back, or the
    // variable is removed if there was none.
    before ? setenv("XDG_DOCUMENTS_DIR", before->c_str(), 1) : unsetenv("XDG_DOCUMENTS_DIR");
}
}  // namespace

namespace {
// Done moves the edited text into the bank and its file, and Cancel brings back the stored text.
// Without a current preset, Cancel brings back the field's own "Text here".
TEST_F(ImportTest, DoneKeepsTheEditedInfoTextInTheBanksAndCancelRestoresIt) {
    const auto field = pane->presetDescriptionField.lock();
    ASSERT_TRUE(field);
    driver->tap(field);
    EXPECT_FALSE(pane->doneEditingButton.lock()->isHidden());
    driver->tap(pane->cancelEditingButton.lock());
    EXPECT_EQ(field->text(), std::optional<std::string>("Text here")) << "no current preset";
    EXPECT_TRUE(pane->cancelEditingButton.lock()->isHidden());

    load();
    const auto uid = conductor->currentPreset()->uid;
    const std::string stored = conductor->currentPreset()->infoText;
    // Cancel has to run first: once Done has stored the new text, the bank no longer holds the
    // text that the cancel round expects.
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "done" : "cancel");
        driver->tap(field);
        field->setText("Bright pad, slow attack");
        driver->tap(keep ? pane->doneEditingButton.lock() : pane->cancelEditingButton.lock());
        driver->pump();
        EXPECT_FALSE(field->isFirstResponder());
        const auto& beta = *std::find_if(manager->banksLoaded.begin(), manager->banksLoaded.end(),
                                         [](const PresetBank& b) { return b.name == "Beta"; });
        const auto& inBank = *std::find_if(beta.presets.begin(), beta.presets.end(),
                                           [&](const InstrumentPreset& p) { return p.uid == uid; });
        EXPECT_EQ(inBank.infoText, keep ? "Bright pad, slow attack" : stored);
        EXPECT_EQ(field->text(), std::optional<std::string>(keep ? "Bright pad, slow attack" : stored));
        EXPECT_EQ(container.read(DiskManager::bankPath("Beta")).find("Bright pad") != std::string::npos, keep);
        EXPECT_EQ(conductor->currentPreset()->infoText, stored) << "the conductor's preset is not changed";
    }
}

// Runs four writes that go through the pane and fail, each with its own alert title. Success would
// show as "Renamed", a third entry "Fresh" or a missing "Beta".
TEST_F(ImportTest, SavingOrRenamingThatCannotWriteTheBankShowsAnAlertAndKeepsWhatIsStored) {
    show("Beta");
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* title;
    };
    // The lambdas run later, inside the block with failing writes, so the bank to rename is also
    // looked up at that moment.
    const std::vector<Case> cases = {
        {"rename the preset", [&] { pane->didFinishEditing("Renamed", true); }, "Could not rename the preset"},
        {"save in place", [&] { pane->didFinishEditing("Beta 0", false); }, "Could not save the preset"},
        {"save under a new name", [&] { pane->didFinishEditing("Fresh", false); }, "Could not save the preset"},
        {"rename the bank", [&] { pane->renameBank(*manager->loaded(*UUID::fromString(kBetaID)), "Elsewhere"); },
         "Could not rename the bank"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load();
        // Large enough that writing the bank fails under FailingWrites.
        PresetBank beta = manager->bank("Beta");
        beta.presets[0].infoText = std::string(8000, 'x');
        manager->updateBankInMemory(beta);
        const auto before = container.files();
        // The large text was put into memory only, so this is the file as it stood before the
        // action. It is compared as a whole afterwards.
        const std::string file = container.read(DiskManager::bankPath("Beta"));
        {
            FailingWrites failing(container.root / "PresetBanks");
            c.act();
        }
        const auto shown = alert();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->title(), c.title);
        EXPECT_NE(shown->message().find("PresetBanks/Beta.t2000.bank.json"), std::string::npos) << shown->message();
        pane->dismiss(false);
        EXPECT_EQ(container.files(), before);
        EXPECT_EQ(container.read(DiskManager::bankPath("Beta")), file);
        EXPECT_EQ(names("Beta"), (std::vector<std::string>{"Beta 0", "Beta 1"}));
        EXPECT_EQ(conductor->currentPreset()->name, "Beta 0");
    }
}

// Here writing works and the store itself refuses: a name one byte over the limit, 4097 against
// 4096. The alert must give that reason and not blame a read-only place.
TEST_F(ImportTest, TheAlertSaysWhyTheStoreRefusedTheBank) {
    show("Beta");
    load();
    const auto before = container.files();
    pane->didFinishEditing(std::string(PresetBank::maxTextBytes + 1, 'n'), false);
    const auto shown = alert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title(), "Could not save the preset");
    EXPECT_NE(shown->message().find("PresetBanks/Beta.t2000.bank.json"), std::string::npos) << shown->message();
    EXPECT_NE(shown->message().find("is longer than 4096 bytes"), std::string::npos) << shown->message();
    EXPECT_EQ(shown->message().find("read-only"), std::string::npos) << shown->message();
    pane->dismiss(false);
    EXPECT_EQ(container.files(), before);
}

// A failed Done still ends editing, and the field returns to the stored text, so it does not show
// text that was never saved.
TEST_F(ImportTest, DoneThatCannotWriteTheBankShowsAnAlertAndKeepsWhatIsStored) {
    load();
    const auto field = pane->presetDescriptionField.lock();
    ASSERT_TRUE(field);
    const std::string stored = conductor->currentPreset()->infoText;
    const auto before = container.files();
    driver->tap(field);
    field->setText(std::string(8000, 'x'));  // large enough that writing fails under FailingWrites
    {
        FailingWrites failing(container.root / "PresetBanks");
        driver->tap(pane->doneEditingButton.lock());
    }
    driver->pump();
    const auto shown = alert();
    ASSERT_TRUE(shown);
    EXPECT_NE(shown->message().find("PresetBanks/Beta.t2000.bank.json"), std::string::npos) << shown->message();
    EXPECT_EQ(container.files(), before);
    EXPECT_EQ(manager->bank("Beta").presets[0].infoText, stored);
    EXPECT_EQ(field->text(), std::optional<std::string>(stored));
    EXPECT_FALSE(field->isFirstResponder());
}
}  // namespace
