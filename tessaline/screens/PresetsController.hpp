#pragma once
// The preset browser pane: the collections ("All", "Alphabetical", "Favorites", then the banks by
// number) and the presets of the shown one in two tables bound to the headless browser model;
// a tap loads a preset, swipes delete, the reorder mode moves the presets of a bank, and the pane
// follows every preset loaded while it shows. The arrows and dice of the root screen step here.
// Decided here:
// - A preset-loaded notice is checked against the instrument's uid where it arrives and handled
//   whole on the main queue (a program change posts it on the MIDI thread).
// - Choosing a collection that is not a bank ends the reorder mode, and a move is applied only
//   to the presets table while a bank shows.
// - A new preset or bank is written first: when the file cannot be written, or a new bank would
//   need a number past 255, an alert says so and neither memory nor the sound changes. So do an
//   import and a duplicate, and an import whose file cannot be read.
// - The scenes "PresetsController", "PresetSavePopOver" and "BankEditorPopOver" of the storyboard
//   "PresetsPanel" are built in code ("SegueToSave" and "SegueToEdit" lead to the first pop-over,
//   "SegueToBankEdit" to the second); the info text is shown and edited in one view, wrapped to its
//   width, in a box that scrolls when the text is longer than it.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSNotificationCenter.hpp"
#include "platform/uikit/UIDocumentPicker.hpp"
#include "platform/uikit/UILabel.hpp"
#include "platform/uikit/UITableView.hpp"
#include "platform/uikit/UITextField.hpp"
#include "platform/uikit/UIViewController.hpp"
#include "tessaline/controls/ButtonControls.hpp"
#include "tessaline/presets/PresetBrowser.hpp"
#include "tessaline/screens/BankEditorPopOver.hpp"
#include "tessaline/screens/PresetCells.hpp"
#include "tessaline/screens/PresetSavePopOver.hpp"
#include "tessaline/screens/PresetStepping.hpp"

class Conductor;

class PresetsController : public UIViewController,
                          public UITableViewDataSource,
                          public UITableViewDelegate,
                          public PresetPopOverDelegate,
                          public BankPopOverDelegate,
                          public UIDocumentPickerDelegate {
public:
    PresetsController() = default;
    explicit PresetsController(const NSCoder& coder) : UIViewController(coder) {}
    ~PresetsController() override;
    // Registers the storyboard "PresetsPanel" once.
    static void registerStoryboard();

    std::weak_ptr<UITableView> presetsTableView, banksTableView;
    std::weak_ptr<SynthUIButton> reorderButton, importButton;
    std::weak_ptr<PresetUIButton> newPresetButton, newBankButton;
    // The current preset's info text, edited in place; Done keeps the text, Cancel puts the stored
    // one back.
    std::weak_ptr<UITextField> presetDescriptionField;
    std::weak_ptr<PresetUIButton> doneEditingButton, cancelEditingButton;
    std::shared_ptr<Conductor> conductor;
    std::shared_ptr<PresetsManager> presetsList;
    // Made at load, with the conductor known then.
    std::shared_ptr<PresetBrowser> model;
    std::unique_ptr<PresetStepper> stepper;

    std::shared_ptr<const PresetCollection> visibleCollection() const;
    void selectCollection(const PresetCollection& collection);
    PresetBank visibleBank();
    void reloadBanks();
    void reloadPresets();
    void showInfoText(const std::optional<InstrumentPreset>& preset);
    void updateReorderButton();
    void toggleReorder();
    // A default-sound "Init Preset" into the shown bank, else "User Bank" (made when missing).
    void newPreset();
    // A new numbered "User Bank" holding its init preset; the sound stays.
    void newBank();
    // A picked file, by its name: a bank file becomes a new bank and is shown; a preset file goes
    // into the shown bank (Favorites aside), else "Import Bank", and is loaded. Anything else is
    // ignored; a file that cannot be read or stored shows an alert and changes nothing.
    void documentPicker(const URL& url);
    void documentPicker(UIDocumentPickerViewController&, const URL& url) override { documentPicker(url); }
    // The picker over the documents folder, answering here.
    void openDocumentPicker();
    // "Save a copy" of the current preset; the temporary file goes when the panel closes.
    void sharePreset();
    // "Save a copy" of a bank file; nothing for a collection that is not a bank. A copy that
    // cannot be written shows an alert.
    void shareCollection(const PresetCollection& collection);
    // The shown collection, when it is a bank.
    void shareCollection();
    // The bank editor, for the bank row's edit button.
    void editCollection(const PresetCollectionCell& cell);
    void presentShareSheet(const URL& file, UIActivityViewController::Completion completion);
    // A copy of the current preset right after it in the shown bank, loaded; an alert and no
    // change when the bank cannot be written.
    void duplicatePreset();
    void beginEditingInfo();
    // The current preset's copy with the edited info text replaces it in every bank.
    void doneEditingInfo();
    void cancelEditingInfo();
    // The alert the pane shows for a failed write.
    void showAlert(const std::string& title, const std::string& message);
    // Any thread.
    void presetLoadedNotification(const NSNotification& notification);

    void selectNextPreset();
    void selectPreviousPreset();
    std::optional<InstrumentPreset> randomPreset();

    // The save pop-over's answer: the model saves or renames.
    void didFinishEditing(const std::string& name, bool isEditingPreset) override;
    void renameBank(const PresetBank& bank, const std::string& to) override;
    void prepare(UIStoryboardSegue& segue, const std::shared_ptr<UIResponder>& sender) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    long numberOfRowsInSection(UITableView& table, long section) override;
    std::shared_ptr<UITableViewCell> cellForRowAt(UITableView& table, IndexPath path) override;
    CGFloat heightForRowAt(UITableView&, IndexPath) override;
    void didSelectRowAt(UITableView& table, IndexPath path) override;
    bool canEditRowAt(UITableView& table, IndexPath path) override;
    void commit(UITableView& table, UITableViewCellEditingStyle style, IndexPath path) override;
    bool canMoveRowAt(UITableView&, IndexPath) override { return true; }
    void moveRowAt(UITableView& table, IndexPath from, IndexPath to) override;
    void willDisplay(UITableView& table, UITableViewCell& cell, IndexPath path) override;

private:
    void shareTemporaryFile(const std::optional<URL>& file);
    bool isBanks(const UITableView& table) const { return banksTableView.lock().get() == &table; }
    bool isPresets(const UITableView& table) const { return presetsTableView.lock().get() == &table; }
    void handlePresetLoaded(const InstrumentPreset& preset);
    // The six buttons as the model has them for the info text's editing.
    void showEditingButtons();
    void selectAsync(const std::weak_ptr<UITableView>& table, IndexPath path);
    NSNotificationToken presetLoadedToken_;
};
