/*
 * Drives a preset browser pane: a table of banks, a table of the shown collection's presets and an
 * editable info text. What is shown lives in the model; banks are read and written through
 * presetsList, and the current preset belongs to the conductor, which may be absent. viewDidLoad
 * makes the model and the stepper, so it must run before the methods that use them unguarded. A
 * PresetLoaded notification, observed from viewWillAppear to viewDidDisappear, refreshes text and
 * tables on the main queue. The storyboard registration at the end builds the views and fills the
 * weak outlets used throughout.
 */
#include "tessaline/screens/PresetsController.hpp"

#include "tessaline/screens/ParentController.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/foundation/DispatchQueue.hpp"
#include "platform/coregraphics/TextLayout.hpp"
#include "platform/coregraphics/UIGraphics.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/uikit/UIAlertController.hpp"
#include "platform/uikit/UIDevice.hpp"
#include "platform/uikit/UIImage.hpp"
#include "platform/uikit/UIPopoverPresentationController.hpp"
#include "platform/uikit/UIStoryboard.hpp"
#include "tessaline/audio/Conductor.hpp"
#include "tessaline/audio/LocalNotificationCenter.hpp"
#include "tessaline/presets/DiskManager.hpp"
#include "tessaline/presets/PresetsLog.hpp"
#include "tessaline/screens/PaneLayout.hpp"

namespace {
// Adding and removing observers both go through here, because a token has to be given back to the
// center that issued it.
NSNotificationCenter& center() { return LocalNotificationCenter::shared().center; }

// shared_from_this() throws unless a shared_ptr already owns the controller, so this must not be
// called from the constructor or the destructor.
std::shared_ptr<PresetsController> owner(PresetsController& c) {
    return std::static_pointer_cast<PresetsController>(c.shared_from_this());
}

// The info text view's box is laid out again for the new text.
void setInfoText(UITextField& field, const std::string& text) {
    field.setText(text);
    if (const auto box = field.superview()) box->setNeedsLayout();
}
}  // namespace

// Covers a controller destroyed while still on screen, when viewDidDisappear has not yet dropped
// the token.
PresetsController::~PresetsController() {
    if (presetLoadedToken_) center().removeObserver(presetLoadedToken_);
}

// The order matters: the list comes first, then the model and stepper built on it, then the button
// callbacks, and the model's own viewDidLoad last, so that a reload it asks for finds its
// callbacks and tables in place.
void PresetsController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // A list assigned before the view loads is kept. Otherwise the conductor's list is used, or
    // the shared manager when there is no conductor.
    if (!presetsList) presetsList = conductor ? conductor->presetsList() : PresetsManager::shared();
    const bool pad = UIDevice::current().userInterfaceIdiom() != UIUserInterfaceIdiom::phone;
    model = PresetBrowser::create(presetsList, conductor, pad);
    // The closures below are stored in objects the controller itself keeps alive, so a strong
    // pointer in them would form a cycle and the controller would never be destroyed. Each closure
    // locks the weak pointer and does nothing once the controller is gone.
    std::weak_ptr<PresetsController> weak = owner(*this);
    model->onReloadBanks = [weak] {
        if (const auto c = weak.lock()) c->reloadBanks();
    };
    model->onReloadPresets = [weak] {
        if (const auto c = weak.lock()) c->reloadPresets();
    };
    stepper = std::make_unique<PresetStepper>(presetsList, conductor);
    // Asked at each step rather than fixed here, so stepping follows the collection on show at
    // that moment.
    stepper->visibleCollection = [weak]() -> std::shared_ptr<const PresetCollection> {
        const auto c = weak.lock();
        return c ? c->visibleCollection() : nullptr;
    };
    const auto self = owner(*this);
    // One controller serves both tables; the data source and delegate methods tell them apart with
    // isBanks and isPresets. A missing outlet is skipped.
    for (const auto& t : {banksTableView.lock(), presetsTableView.lock()}) {
        if (!t) continue;
        t->dataSource = std::static_pointer_cast<UITableViewDataSource>(self);
        t->delegate = std::static_pointer_cast<UITableViewDelegate>(self);
        t->layer()->setCornerRadius(3);
        t->layer()->setBorderWidth(1);
    }
    if (const auto t = presetsTableView.lock()) t->separatorColor = UIColor(64 / 255.0, 64 / 255.0, 69 / 255.0, 1);
    if (const auto b = reorderButton.lock())
        b->setCallback([weak](double) {
            if (const auto c = weak.lock()) c->toggleReorder();
        });
    if (const auto b = newPresetButton.lock())
        b->setCallback([weak](double) {
            if (const auto c = weak.lock()) c->newPreset();
        });
    if (const auto b = newBankButton.lock())
        b->setCallback([weak](double) {
            if (const auto c = weak.lock()) c->newBank();
        });
    if (const auto b = doneEditingButton.lock())
        b->setCallback([weak](double) {
            if (const auto c = weak.lock()) c->doneEditingInfo();
        });
    if (const auto b = cancelEditingButton.lock())
        b->setCallback([weak](double) {
            if (const auto c = weak.lock()) c->cancelEditingInfo();
        });
    if (const auto f = presetDescriptionField.lock())
        f->addTarget([weak](UIControl&, UIEvent*) {
            if (const auto c = weak.lock()) c->beginEditingInfo();
        }, UIControlEvents::editingDidBegin);
    if (const auto f = presetDescriptionField.lock())
        f->addTarget([](UIControl& field, UIEvent*) {
            // The box grows with the typed text.
            if (const auto box = field.superview()) box->setNeedsLayout();
        }, UIControlEvents::editingChanged);
    if (const auto b = importButton.lock())
        b->setCallback([weak](double) {
            if (const auto c = weak.lock()) c->openDocumentPicker();
        });
    // Shows the first bank by number and, with a conductor now, listens to its program changes.
    model->viewDidLoad();
}

// Catches up on what happened while the pane was hidden: no notification is observed then, so
// list, tables, info text and button state are all read afresh.
void PresetsController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    std::weak_ptr<PresetsController> weak = owner(*this);
    // The check keeps a second appearance without a disappearance from registering a second
    // observer. The null object means any sender is heard; presetLoadedNotification does the
    // filtering.
    if (!presetLoadedToken_)
        presetLoadedToken_ = center().addObserver(PresetLoaded, nullptr, [weak](const NSNotification& n) {
            if (const auto c = weak.lock()) c->presetLoadedNotification(n);
        });
    // The other program may have changed the shared banks since this one last read them.
    if (presetsList) presetsList->reloadFromContainer();
    // Has to follow the reread of the container, or the tables would be filled from the old banks.
    reloadBanks();
    reloadPresets();
    showInfoText(conductor ? conductor->currentPreset() : std::nullopt);
    updateReorderButton();
    if (UIDevice::current().userInterfaceIdiom() == UIUserInterfaceIdiom::phone) {
        if (const auto f = presetDescriptionField.lock()) {
            // The font is a plain member, so setting it does not by itself cause a redraw; that is
            // requested on the next line.
            f->font = UIFont::systemFont(14);
            f->setNeedsDisplay();
        }
        for (const std::shared_ptr<UIButton>& b : std::vector<std::shared_ptr<UIButton>>{
                 importButton.lock(), reorderButton.lock(), newPresetButton.lock(), newBankButton.lock(),
                 doneEditingButton.lock(), cancelEditingButton.lock()})
            if (b) b->titleLabel()->setFont(UIFont::systemFont(13));
    }
}

// The token is reset as well as removed: the next viewWillAppear registers again only when it is
// empty, and the destructor then has nothing left to remove.
void PresetsController::viewDidDisappear(bool animated) {
    UIViewController::viewDidDisappear(animated);
    if (presetLoadedToken_) center().removeObserver(presetLoadedToken_);
    presetLoadedToken_.reset();
}

// Null before the view has loaded, so callers check the result. The returned shared pointer keeps
// the collection alive while it is in use, even if the model moves on to another.
std::shared_ptr<const PresetCollection> PresetsController::visibleCollection() const {
    return model ? model->visibleCollection() : nullptr;
}

// The reference is read again after the model has switched, and switching reloads the tables, so
// the caller must hold the collection by something other than a table cell.
void PresetsController::selectCollection(const PresetCollection& collection) {
    if (model) model->selectCollection(collection);
    if (!dynamic_cast<const PresetBank*>(&collection)) {
        // Only a bank can be reordered: leave the mode it could not be left from otherwise.
        if (const auto t = presetsTableView.lock(); t && t->isEditing()) toggleReorder();
    }
    updateReorderButton();
}

// Returns a bank by value: changes to it reach the store only through commitBank. The model is
// used unchecked, so the view must have loaded.
PresetBank PresetsController::visibleBank() {
    PresetBank bank = model->visibleBank();
    updateReorderButton();
    return bank;
}

// Selects a row in a later turn of the main queue, once the reload that asked for it is done.
// Table and controller are held weakly, so a pane closed in between makes this a no-op.
void PresetsController::selectAsync(const std::weak_ptr<UITableView>& table, IndexPath path) {
    std::weak_ptr<PresetsController> weak = owner(*this);
    DispatchQueue::main().async([weak, table, path] {
        const auto t = table.lock();
        if (!weak.lock() || !t) return;
        // The table may have changed meanwhile.
        if (path.section < t->numberOfSections() && path.item < t->numberOfRows(path.section))
            t->selectRow(path, true, UITableViewScrollPosition::middle);
    });
}

// Refills the banks table and puts the selection back, which a reload loses. With no matching row,
// the presets table is scrolled to its top instead.
void PresetsController::reloadBanks() {
    const auto banks = banksTableView.lock();
    if (banks) banks->reloadData();
    const auto shown = visibleCollection();
    const auto list = presetsList->fullList();
    // Matched by name rather than by pointer, since a reread list may hold new objects for the
    // same banks. The position in fullList is the row: the third entry gives the path {0, 2}.
    const auto at = shown ? std::find_if(list.begin(), list.end(), [&](const auto& c) { return c->name == shown->name; })
                          : list.end();
    if (at != list.end()) {
        selectAsync(banksTableView, {0, at - list.begin()});
    } else if (const auto presets = presetsTableView.lock()) {
        presets->setContentOffset({0, 0}, false);
    }
}

// Refills the presets table, then selects the conductor's current preset if the shown collection
// holds it. Callers that change the current preset do so before calling this, so that the new row
// is the one selected.
void PresetsController::reloadPresets() {
    const auto presets = presetsTableView.lock();
    if (presets) presets->reloadData();
    const auto shown = visibleCollection();
    const auto current = conductor ? conductor->currentPreset() : std::nullopt;
    if (shown && current) {
        // Presets are matched by uid, so renaming one does not lose its row.
        const auto uids = shown->presetUIDs();
        if (const auto at = std::find(uids.begin(), uids.end(), current->uid); at != uids.end()) {
            selectAsync(presetsTableView, {0, at - uids.begin()});
            return;
        }
    }
    // Reached when nothing is current or the current preset lies in another collection: a leftover
    // selection would mark a preset that is not the loaded one.
    if (presets) {
        if (const auto selected = presets->indexPathForSelectedRow()) presets->deselectRow(*selected, false);
        presets->setContentOffset({0, 0}, false);
    }
}

// No preset leaves the text as it stands. The text is copied into the block, so the preset passed
// in need not outlive the call, and the first responder test is made when the block runs, not when
// it is queued.
void PresetsController::showInfoText(const std::optional<InstrumentPreset>& preset) {
    if (!preset) return;
    std::weak_ptr<PresetsController> weak = owner(*this);
    DispatchQueue::main().async([weak, text = preset->infoText] {
        const auto c = weak.lock();
        if (!c) return;
        // A text being edited is not replaced under the typing.
        if (const auto field = c->presetDescriptionField.lock(); field && !field->isFirstResponder())
            setInfoText(*field, text);
    });
}

// To be called after anything that can change the shown collection, because the button keeps no
// link to it.
void PresetsController::updateReorderButton() {
    const auto button = reorderButton.lock();
    if (!button) return;
    // The cast of a null pointer gives null, so with nothing shown the button is disabled, just as
    // for an automatic collection.
    const bool bank = dynamic_cast<const PresetBank*>(visibleCollection().get()) != nullptr;
    button->setEnabled(bank);
    button->setAlpha(bank ? 1.0 : 0.333);
}

// The table's own editing state is the only record of the mode. Flipping it here together with the
// title keeps the two in step, so the mode should not be changed elsewhere.
void PresetsController::toggleReorder() {
    const auto table = presetsTableView.lock();
    if (!table) return;
    const bool editing = !table->isEditing();
    table->setEditing(editing, true);
    if (const auto b = reorderButton.lock()) b->setTitle(editing ? "I'M DONE!" : "Reorder");
}

void PresetsController::showAlert(const std::string& title, const std::string& message) {
    auto alert = UIAlertController::make(title, message);
    alert->addAction(std::make_shared<UIAlertAction>("OK", UIAlertAction::Style::cancel));
    present(alert, true);
}

namespace {
// The store's own reason when it has one (a bank too large, a name too long, the bank deleted).
std::string unwritten(const std::string& bankName, const PresetsManager* store) {
    // A null store or an empty error falls through to the general wording below.
    if (store && !store->storeError().empty())
        return "The file \"" + DiskManager::bankPath(bankName) + "\" could not be written in the shared container. " +
               store->storeError();
    return "The file \"" + DiskManager::bankPath(bankName) +
           "\" could not be written in the shared container (it is read-only, full or unreadable).";
}
}  // namespace

// Puts an initial preset into the shown bank, or into the user bank when the shown collection is
// not a stored bank. The bank is written first and the conductor changed second, so a failed write
// leaves the current preset as it was.
void PresetsController::newPreset() {
    const auto banks = presetsList->banksInNumberOrder();
    const auto shown = visibleCollection();
    std::optional<PresetBank> target;
    // The stored bank is looked up by the shown collection's name and copied. An automatic
    // collection matches no bank name and leaves the target empty.
    if (shown)
        for (const auto& b : banks)
            if (b.name == shown->name) {
                target = b;
                break;
            }
    if (!target) {
        // Another program may have made it: then the preset goes there.
        target = presetsList->bank(PresetsManager::userBankName);
        // Bank numbers end at 255: the manager numbers a new bank by the count it holds.
        if (!presetsList->loaded(target->uuid) && presetsList->banksLoaded.size() >= 256) {
            showAlert("Bank limit reached", "There are already 256 banks: delete one to make room for \"" +
                                                std::string(PresetsManager::userBankName) + "\".");
            return;
        }
    }
    // The name is made unique across the list before the preset is built.
    InstrumentPreset preset(presetsList->uniquePresetName("Init Preset"));
    preset.isUser = true;
    // Guards against a bank listing the same uid twice, since rows are found by uid and a second
    // one could not be told from the first.
    if (std::none_of(target->presets.begin(), target->presets.end(),
                     [&](const InstrumentPreset& p) { return p.uid == preset.uid; }))
        target->presets.push_back(preset);
    if (!presetsList->commitBank(*target, true)) {
        showAlert("Could not save the new preset", unwritten(target->name, presetsList.get()));
        return;
    }
    // Values go to the conductor before the preset is made current, the same order as in the other
    // methods that load one.
    if (conductor) {
        conductor->applyPresetValues(preset);
        conductor->setCurrentPreset(preset);
    }
    // The bank another program made meanwhile may hold it instead of the one made here.
    if (const PresetBank* saved = presetsList->bankHolding(preset.uid)) selectCollection(*saved);
}

// Builds a bank, and stores and shows it only if there is room and the write succeeds.
void PresetsController::newBank() {
    const PresetBank bank = presetsList->makeBank(PresetsManager::userBankName, true);
    // Numbers run from 0 to 255, so 256 loaded banks leave none free; with 255 loaded the new bank
    // still goes through.
    if (presetsList->banksLoaded.size() >= 256) {
        showAlert("Bank limit reached", "There are already 256 banks: delete one to make room.");
        return;
    }
    if (!presetsList->commitBank(bank)) {
        showAlert("Could not save the new bank", unwritten(bank.name, presetsList.get()));
        return;
    }
    // The stored bank is looked up again by uuid, so that the selection uses the list's record and
    // not the local one; if it is not found, the selection stays.
    if (const PresetBank* saved = presetsList->loaded(bank.uuid)) selectCollection(*saved);
}

namespace {
// The length test must come first: for a text shorter than the suffix the unsigned subtraction
// would wrap and compare would throw. Case counts, so "a.TXT" does not end with ".txt".
bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Why an import failed: the file itself, or the bank it was going into.
std::string importFailure(const URL& url, const std::optional<std::string>& bankName, const PresetsManager* store) {
    const std::string name = url.lastPathComponent();
    // A bank must decode as one: valid JSON that is not a bank is no bank file either.
    bool parses = false;
    // The file is read a second time here, purely to tell a bad file from a failed write. An
    // exception while reading or decoding leaves parses false, which gives the unreadable-file
    // message.
    try {
        const std::string data = FileManager::defaultManager().contentsOfFile(url.path());
        if (bankName) {
            // With exceptions turned off, malformed JSON yields a discarded value, which is not an
            // object. An array such as [1] is valid JSON but is turned down as well.
            parses = nlohmann::json::parse(data, nullptr, false).is_object();
        } else {
            // A bank that decodes but has oversized text is reported like a file that does not
            // decode.
            const auto bank = PresetBank::fromJSONData(data);
            parses = bank && !bank->oversizedText();
        }
    } catch (...) {
    }
    if (!parses) return "The file \"" + name + "\" could not be read: it is not a preset or bank file.";
    // From here on the file itself is good, so the message blames the store: its own reason if it
    // gave one, otherwise the general causes.
    if (!bankName && store && !store->storeError().empty())
        return "The bank in \"" + name + "\" was not imported. " + store->storeError();
    if (!bankName)
        return "The bank in \"" + name + "\" was not imported: it could not be written in the shared container, "
               "or every bank number is taken.";
    return "The file \"" + name + "\" was not imported. " + unwritten(*bankName, store);
}
}  // namespace

// Receives the picked file and chooses by the end of its name: a bank is imported whole and shown,
// a preset goes into a bank and is loaded. A name with neither ending is ignored without an alert.
void PresetsController::documentPicker(const URL& url) {
    const std::string name = url.lastPathComponent();
    if (endsWith(name, PresetBank::fileSuffix)) {
        const auto bank = presetsList->importBank(url);
        if (!bank) {
            showAlert("Could not import the bank", importFailure(url, std::nullopt, presetsList.get()));
            return;
        }
        selectCollection(*bank);
        return;
    }
    if (!endsWith(name, DiskManager::presetFileSuffix)) return;
    // A preset goes into the shown bank if that is a real bank, still loaded and not the
    // favorites. In the other cases, such as an automatic collection, the target stays empty and
    // the import bank is used.
    std::optional<PresetBank> target;
    const auto shown = visibleCollection();
    if (const auto* b = dynamic_cast<const PresetBank*>(shown.get());
        b && b->name != presetsList->favoritesBank().name)
        if (const PresetBank* current = presetsList->loaded(b->uuid)) target = *current;
    if (!target) target = presetsList->bank(PresetsManager::importBankName);
    const auto preset = presetsList->importPreset(url, *target);
    if (!preset) {
        showAlert("Could not import the preset", importFailure(url, target->name, presetsList.get()));
        return;
    }
    // Done before the reloads below, because reloadPresets selects the row of whatever preset the
    // conductor holds by then.
    if (conductor) {
        conductor->applyPresetValues(*preset);
        conductor->setCurrentPreset(*preset);
    }
    // The result is dropped: the call is made for what it refreshes, the reorder button included.
    visibleBank();
    if (const auto t = banksTableView.lock()) t->reloadData();
    reloadBanks();
    if (const auto t = presetsTableView.lock()) t->reloadData();
    reloadPresets();
}

// Copies the conductor's current preset within the visible bank and loads the copy. With no
// conductor or no current preset there is nothing to copy.
void PresetsController::duplicatePreset() {
    const auto current = conductor ? conductor->currentPreset() : std::nullopt;
    if (!current) return;
    PresetBank bank = visibleBank();
    // The copy is added to the local bank only; it is stored by the commit below. An empty result
    // means no copy was made, and nothing is written.
    const auto copy = bank.duplicatePreset(*current);
    if (!copy) return;
    if (!presetsList->commitBank(bank)) {
        showAlert("Could not duplicate the preset", unwritten(bank.name, presetsList.get()));
        return;
    }
    // The conductor needs no check here: current could not have been set without one.
    conductor->applyPresetValues(*copy);
    conductor->setCurrentPreset(*copy);
    if (const auto t = presetsTableView.lock()) t->reloadData();
    reloadPresets();
}

// Carries the model's button flags over to the views. It must be called after each model change
// that starts or ends editing, since the flags do not reach the buttons by themselves.
void PresetsController::showEditingButtons() {
    if (!model) return;
    const auto& shown = model->buttons;
    const std::pair<std::shared_ptr<UIButton>, bool> buttons[] = {
        {doneEditingButton.lock(), shown.doneEditing}, {cancelEditingButton.lock(), shown.cancelEditing},
        {newPresetButton.lock(), shown.newPreset},     {newBankButton.lock(), shown.newBank},
        {reorderButton.lock(), shown.reorder},         {importButton.lock(), shown.import}};
    for (const auto& [button, on] : buttons)
        if (button) button->setHidden(!on);
}

void PresetsController::beginEditingInfo() {
    if (model) model->textViewDidBeginEditing();
    showEditingButtons();
}

// Ends the editing and saves the text into the banks that hold the current preset. Without a
// current preset the typed text just stays in the field.
void PresetsController::doneEditingInfo() {
    const auto field = presetDescriptionField.lock();
    // Focus is given up first: showInfoText skips a field that is still first responder, so the
    // saved or restored text would not appear.
    if (field) field->resignFirstResponder();
    if (model) model->endEditing();
    showEditingButtons();
    const auto current = conductor ? conductor->currentPreset() : std::nullopt;
    if (!current || !field) return;
    InstrumentPreset edited = *current;
    edited.infoText = field->text().value_or("");
    // The conductor keeps its own copy; the banks hold the edited one.
    std::vector<std::string> unwrittenBanks;
    // A write can succeed in part: changed may be true while some banks are listed as unwritten.
    // The new text is then shown and the alert still follows.
    const bool changed = presetsList->updatePreset(*current, edited, &unwrittenBanks);
    if (changed) showInfoText(edited);
    if (unwrittenBanks.empty()) return;
    if (!changed) {
        // Nothing was written: the field goes back to what the banks hold.
        const auto all = presetsList->allPresets();
        const auto stored = std::find_if(all.begin(), all.end(), [&](const InstrumentPreset& p) { return p.uid == current->uid; });
        if (stored != all.end()) showInfoText(*stored);
    }
    // One alert for the whole save, naming the first bank that failed even if there are several.
    showAlert("Could not save the info text", unwritten(unwrittenBanks.front(), presetsList.get()));
}

// Writes nothing to the banks. The text is set directly and not through showInfoText, so the field
// changes at once, and it gets a placeholder when no preset is current.
void PresetsController::cancelEditingInfo() {
    if (const auto field = presetDescriptionField.lock()) field->resignFirstResponder();
    if (model) model->endEditing();
    showEditingButtons();
    const auto current = conductor ? conductor->currentPreset() : std::nullopt;
    const std::string text = current ? current->infoText : "Text here";
    if (const auto f = presetDescriptionField.lock()) setInfoText(*f, text);
}

void PresetsController::openDocumentPicker() {
    // Only the files an import can take are listed.
    auto picker = std::make_shared<UIDocumentPickerViewController>(
        std::vector<std::string>{PresetBank::fileSuffix, DiskManager::presetFileSuffix}, UIDocumentPickerMode::import);
    // The picker reports back through documentPicker, which tests for the same two endings; a new
    // file type has to be added in both places.
    picker->delegate = std::static_pointer_cast<UIDocumentPickerDelegate>(owner(*this));
    present(picker, true);
}

// Writes the preset to a temporary file and hands that file to the share sheet. Does nothing
// without a current preset.
void PresetsController::sharePreset() {
    const auto current = conductor ? conductor->currentPreset() : std::nullopt;
    if (current) shareTemporaryFile(DiskManager().saveTemporaryPreset(*current));
}

// Automatic collections are not banks and have no file form, so they are passed over silently.
void PresetsController::shareCollection(const PresetCollection& collection) {
    if (const auto* bank = dynamic_cast<const PresetBank*>(&collection))
        shareTemporaryFile(DiskManager().saveTemporaryBank(*bank));
}

// The cell serves the log line only: the editor is given the shown bank in prepare, so the row
// acted on has to be the selected one.
void PresetsController::editCollection(const PresetCollectionCell& cell) {
    deboog("bankEdit " + (cell.collection ? cell.collection->name : std::string("no name in collection")) +
           " - use presetsList.renameBank(bank)");
    performSegue("SegueToBankEdit", owner(*this));
}

void PresetsController::shareCollection() {
    // The share button shows only on the selected row, so the shown collection is the one meant.
    if (const auto c = visibleCollection()) shareCollection(*c);
}

// Takes over the temporary file: it is deleted when the share sheet finishes. An empty file means
// it could not be written, and the user is told.
void PresetsController::shareTemporaryFile(const std::optional<URL>& file) {
    if (!file) {
        deboog("Share bank failed");
        showAlert("Could Not Share", "The file to share could not be written.");
        return;
    }
    // The path is captured by value and the controller not at all, so the cleanup works even if
    // the pane is gone. The flag is ignored because the file is removed whether or not it was
    // shared.
    presentShareSheet(*file, [path = file->path()](bool) {
        std::error_code ec;
        // remove returns false without an error code when the file does not exist, hence the two
        // conditions and the "no such file" text.
        if (!std::filesystem::remove(path, ec) || ec)
            deboog("error removing all presets at " + path + " : " + (ec ? ec.message() : "no such file"));
    });
}

void PresetsController::presentShareSheet(const URL& file, UIActivityViewController::Completion completion) {
    auto sheet = std::make_shared<UIActivityViewController>(std::vector<URL>{file});
    sheet->completionWithItemsHandler = std::move(completion);
    present(sheet, true);
}

// Keeps the notifications meant for this controller's conductor and passes the preset on to
// handlePresetLoaded.
void PresetsController::presetLoadedNotification(const NSNotification& notification) {
    const auto c = conductor;
    // Senders are identified by the address of the conductor's uid, not by its value. Without a
    // conductor the pointer is null, so only notifications posted with no object match.
    const void* uid = c ? &c->uid : nullptr;
    if (notification.object != uid) return;
    const auto it = notification.userInfo.find("preset");
    // The pointer form of any_cast gives null for a value of another type, where the reference
    // form would throw.
    const auto* preset = it == notification.userInfo.end() ? nullptr : std::any_cast<InstrumentPreset>(&it->second);
    if (!preset) return;
    // The tables and banks are touched on the main queue only, whichever thread posted.
    std::weak_ptr<PresetsController> weak = owner(*this);
    // The preset is copied into the block because the notification may be gone by the time the
    // block runs.
    DispatchQueue::main().async([weak, p = *preset] {
        if (const auto self = weak.lock()) self->handlePresetLoaded(p);
    });
}

// Brings the pane in line with a preset loaded from any place, whether a row here, the arrows or
// elsewhere.
void PresetsController::handlePresetLoaded(const InstrumentPreset& preset) {
    showInfoText(preset);
    reloadBanks();
    reloadPresets();
}

// The stepper is made in viewDidLoad, so the view has to be loaded before this and the next two
// are called.
void PresetsController::selectNextPreset() { stepper->selectNextPreset(); }
void PresetsController::selectPreviousPreset() { stepper->selectPreviousPreset(); }
std::optional<InstrumentPreset> PresetsController::randomPreset() { return stepper->randomPreset(); }

// Both tables are treated as having one section, so the section is ignored. A table asked before
// the model exists is empty.
long PresetsController::numberOfRowsInSection(UITableView& table, long) {
    if (!model) return 0;
    return static_cast<long>(model->numberOfRows(isBanks(table) ? PresetBrowser::Table::banks : PresetBrowser::Table::presets));
}

// The reuse identifiers and cell classes must match those registered in registerStoryboard,
// because the result of the cast is used unchecked. Cells are recycled, so every field and the
// action closure are set again for each row.
std::shared_ptr<UITableViewCell> PresetsController::cellForRowAt(UITableView& table, IndexPath path) {
    if (isBanks(table)) {
        auto cell = std::dynamic_pointer_cast<PresetCollectionCell>(table.dequeueReusableCell("PresetCollectionCell", path));
        const auto m = model->bankCell(std::size_t(path.item));
        cell->collection = m.collection;
        cell->bankText = m.bankText;
        cell->isEditable = canEditRowAt(table, path);
        std::weak_ptr<PresetsController> weak = owner(*this);
        // The closure is stored in the cell, which belongs to a table in the controller's view, so
        // the controller is captured weakly.
        cell->onAction = [weak](PresetCollectionCell& cell, const std::string& action) {
            const auto c = weak.lock();
            if (c && action == "edit") c->editCollection(cell);
            if (c && action == "share") c->shareCollection();
        };
        // Comes last, since the cell draws on the fields set above.
        cell->configure();
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<PresetCell>(table.dequeueReusableCell("PresetCell", path));
    const auto m = model->presetCell(std::size_t(path.item));
    cell->configure(m.preset, m.programNumber, m.bankNumber, m.isFavorite);
    std::weak_ptr<PresetsController> weak = owner(*this);
    // Favorite acts on the row's own preset, while rename, duplicate and share act on the
    // conductor's current one. They agree as long as the row used is the one that is loaded.
    cell->onAction = [weak](PresetCell& row, const std::string& action) {
        const auto c = weak.lock();
        if (!c || !row.preset) return;
        if (action == "favorite") {
            c->presetsList->toggleFavorite(*row.preset);
            c->reloadPresets();
        } else if (action == "rename") {
            c->performSegue("SegueToEdit", c);
        } else if (action == "duplicate") {
            c->duplicatePreset();
        } else if (action == "share") {
            c->sharePreset();
        }
    };
    return cell;
}

CGFloat PresetsController::heightForRowAt(UITableView&, IndexPath) { return model ? model->heightForRow() : 44; }

// A bank row changes the shown collection; a preset row loads that preset into the conductor.
void PresetsController::didSelectRowAt(UITableView& table, IndexPath path) {
    // Ends text editing first, so that the info text of the preset about to load is not held back
    // by a focused field.
    view()->endEditing(true);
    if (isBanks(table)) {
        const auto cell = std::dynamic_pointer_cast<PresetCollectionCell>(table.cellForRow(path));
        // Held here: selecting reloads the list, which gives the cell another collection.
        const auto collection = cell ? cell->collection : nullptr;
        if (collection) selectCollection(*collection);
        return;
    }
    const auto shown = visibleCollection();
    if (!shown) return;
    // The row number is an index into this uid list, the same one reloadPresets uses to find a
    // row. The range test covers a tap on a row the collection no longer has.
    const auto uids = shown->presetUIDs();
    if (path.item < 0 || path.item >= long(uids.size())) return;
    const std::string& u = uids[std::size_t(path.item)];
    // The bank's own record, also when the row was tapped in an automatic collection.
    const auto all = presetsList->allPresets();
    const auto found = std::find_if(all.begin(), all.end(), [&](const InstrumentPreset& p) { return p.uid == u; });
    if (found == all.end()) return;
    // Tapping the preset that is already current does nothing, so unsaved changes to the sound are
    // not overwritten by a second load.
    const auto current = conductor ? conductor->currentPreset() : std::nullopt;
    if (current && current->uid == u) return;
    // Unlike the other blocks, this one holds the controller strongly, so a chosen preset is
    // loaded even if the pane closes first. The record is copied because it points into a local
    // list.
    DispatchQueue::main().async([self = owner(*this), p = *found] {
        // The root's arrows show that a preset loads; the root puts them back once it has.
        if (const auto root = std::dynamic_pointer_cast<ParentController>(self->parent())) {
            const auto loading = UIImage::named("loading", PaneStyle::imageBundle().get());
            for (const auto& arrow : {root->leftButton.lock(), root->rightButton.lock()})
                if (arrow) arrow->setImage(loading);
        }
        if (self->conductor) {
            self->conductor->applyPresetValues(p);
            self->conductor->setCurrentPreset(p);
        }
    });
}

// Preset rows can always be edited. A bank row can be if it stands for a real bank other than the
// favorites, which protects those and the automatic collections from deletion.
bool PresetsController::canEditRowAt(UITableView& table, IndexPath path) {
    if (!isBanks(table)) return true;
    const auto list = presetsList->fullList();
    if (path.item < 0 || path.item >= long(list.size())) return false;
    const auto* bank = dynamic_cast<const PresetBank*>(list[std::size_t(path.item)].get());
    return bank && bank->uuid != presetsList->favoritesBank().uuid;
}

// Deletes a bank or a preset after a swipe or a tap on the delete control. The item is taken from
// the row's visible cell, so a row without a cell deletes nothing.
void PresetsController::commit(UITableView& table, UITableViewCellEditingStyle style, IndexPath path) {
    if (style != UITableViewCellEditingStyle::deleteStyle) return;
    if (isBanks(table)) {
        if (!canEditRowAt(table, path)) return;
        const auto cell = std::dynamic_pointer_cast<PresetCollectionCell>(table.cellForRow(path));
        const auto* bank = cell ? dynamic_cast<const PresetBank*>(cell->collection.get()) : nullptr;
        if (!bank) return;
        // Copied before the deletion, because the list and the reloads may release the object the
        // cell points to.
        const PresetBank doomed = *bank;
        presetsList->deleteBank(doomed);
        reloadBanks();
        reloadPresets();
        // Deleting the shown bank can leave an automatic collection on show, which cannot be
        // reordered.
        updateReorderButton();
        return;
    }
    const auto shown = visibleCollection();
    if (!shown || path.item < 0 || path.item >= long(shown->presets.size())) return;
    const auto cell = std::dynamic_pointer_cast<PresetCell>(table.cellForRow(path));
    if (!cell || !cell->preset) return;
    // A copy, for the same reason as with the bank above.
    const InstrumentPreset doomed = *cell->preset;
    presetsList->deletePreset(doomed);
    reloadPresets();
}

// Moves a preset within the shown bank and commits the result. It works on a copy, so the shown
// collection is untouched until the store accepts the change.
void PresetsController::moveRowAt(UITableView& table, IndexPath from, IndexPath to) {
    if (!isPresets(table)) return;
    const auto shown = visibleCollection();
    const auto* shownBank = dynamic_cast<const PresetBank*>(shown.get());
    if (!shownBank || from.item < 0 || to.item < 0 || from.item >= long(shownBank->presets.size()) ||
        to.item >= long(shownBank->presets.size()))
        return;
    PresetBank bank = *shownBank;
    const InstrumentPreset moved = bank.presets[std::size_t(from.item)];
    // The target index counts positions after the removal. With A, B, C, D and a move from 0 to 2,
    // erasing leaves B, C, D and inserting at 2 gives B, C, A, D. As to.item is below the old
    // size, the insertion point is at most the end.
    bank.presets.erase(bank.presets.begin() + from.item);
    bank.presets.insert(bank.presets.begin() + to.item, moved);
    // Memory follows the file: a move that could not be written is not shown.
    presetsList->commitBank(bank);
}

// Swaps the picture of the drag handle the table adds to a row in reorder mode.
void PresetsController::willDisplay(UITableView&, UITableViewCell& cell, IndexPath) {
    for (const auto& sub : cell.subviews()) {
        // The handle has no public type, so it is recognized by the word in its description. A
        // cell without one is left as it is.
        if (describe(*sub).find("Reorder") == std::string::npos) continue;
        for (const auto& inner : sub->subviews())
            if (const auto image = std::dynamic_pointer_cast<UIImageView>(inner)) {
                image->setImage(UIImage::named("hamburger"));
                image->setContentMode(UIViewContentMode::center);
                CGRect f = image->frame();
                // Both sides take the cell's height: in a row 44 high the picture gets a 44 by 44
                // frame, with its origin unchanged.
                f.size.width = cell.bounds().height();
                f.size.height = cell.bounds().height();
                image->setFrame(f);
                return;
            }
        return;
    }
}

// Called by the save popover for both a new preset and a rename; the flag tells which. The info
// text has to be in the model before its didFinishEditing runs, since that is where the preset is
// stored.
void PresetsController::didFinishEditing(const std::string& name, bool isEditingPreset) {
    if (!model) return;
    // A preset saved under a new name takes the info text the field shows.
    if (const auto field = presetDescriptionField.lock()) model->presetDescription = field->text().value_or("");
    // The model returns the name of the bank that could not be written, or nothing on success.
    if (const auto failed = model->didFinishEditing(name, isEditingPreset))
        showAlert(isEditingPreset ? "Could not rename the preset" : "Could not save the preset", unwritten(*failed, presetsList.get()));
    updateReorderButton();
}

void PresetsController::renameBank(const PresetBank& bank, const std::string& to) {
    if (model && !model->renameBank(bank, to)) showAlert("Could not rename the bank", unwritten(bank.name, presetsList.get()));
}

// Fills the popovers before they appear. The identifiers must match those in registerStoryboard
// and in the performSegue calls.
void PresetsController::prepare(UIStoryboardSegue& segue, const std::shared_ptr<UIResponder>& sender) {
    UIViewController::prepare(segue, sender);
    if (const auto editor = std::dynamic_pointer_cast<BankEditorPopOver>(segue.destination());
        editor && segue.identifier() == "SegueToBankEdit") {
        editor->delegate = std::static_pointer_cast<BankPopOverDelegate>(owner(*this));
        const auto shown = visibleCollection();
        // The editor gets its own copy of the bank, so edits there do not touch the shown one.
        // With an automatic collection on show its bank is left at the default.
        if (const auto* shownBank = dynamic_cast<const PresetBank*>(shown.get())) editor->bank = *shownBank;
        editor->setPreferredContentSize({300, 320});
        if (const auto p = editor->popoverPresentationController()) p->setBackgroundColor(UIColor(0.2, 0.2, 0.2, 1));
        return;
    }
    const auto pop = std::dynamic_pointer_cast<PresetSavePopOver>(segue.destination());
    if (!pop) return;
    const auto current = conductor ? conductor->currentPreset() : std::nullopt;
    const auto self = std::static_pointer_cast<PresetPopOverDelegate>(owner(*this));
    const UIColor clear(34 / 255.0, 34 / 255.0, 34 / 255.0, 0);
    if (segue.identifier() == "SegueToSave") {
        pop->delegate = self;
        pop->presetName = current ? current->name : "New Preset";
    } else if (segue.identifier() == "SegueToEdit" && current) {
        // Renaming needs a current preset. Without one the branch below returns and the popover is
        // left as it was made, with no delegate.
        pop->delegate = self;
        pop->isEditingPreset = true;
        pop->presetName = current->name;
    } else {
        return;
    }
    if (const auto p = pop->popoverPresentationController()) p->setBackgroundColor(clear);
}

namespace {
// The info text of the current preset, wrapped to the view's width from its top; edited in place.
class InfoTextView : public UITextField {
public:
    using UITextField::UITextField;
    static constexpr CGFloat inset = 6;
    // What the text needs at this width, the insets included.
    CGFloat neededHeight(CGFloat width) const {
        // Measured with the same insets and attributes that draw uses; if the two differed, the
        // last lines would be cut off or leave a gap.
        const NSString s(shown());
        // The width is kept at 1 or more because the box starts with an empty frame: a width of
        // 200 wraps at 188, a width of 0 at 1 and not at -12. The height of 1e6 stands for no
        // limit.
        const CGRect r = s.boundingRect({std::max<CGFloat>(1, width - 2 * inset), 1e6},
                                        NSStringDrawingOptions::usesLineFragmentOrigin, attributes());
        // An empty text still gets one line, so there is room for the caret. A text 33.4 high
        // needs 34 + 12 = 46.
        return std::ceil(std::max(r.height(), font.lineHeight())) + 2 * inset;
    }
    void draw(const CGRect&) override {
        CGContext* c = UIGraphicsGetCurrentContext();
        if (!c) return;
        const CGRect box = bounds().insetBy(inset, inset);
        const std::string text = shown();
        const NSStringAttributes a = attributes();
        const bool editing = isFirstResponder();
        if (!text.empty()) NSString(text).draw(box, a);
        if (!editing) return;
        // The selection and the caret, placed on the lines the text was wrapped into.
        const TextLayoutResult laid =
            TextLayoutCache::shared().layout(text, font.textFont(), box.width(), CGTextAlignment::left);
        std::vector<TextLine> lines = laid.layout ? textLines(laid.layout) : std::vector<TextLine>{};
        // An empty text has no lines, so one is made up to give the caret a place and a height.
        if (lines.empty()) lines.push_back({0, 0, CGRect{0, 0, 0, font.lineHeight()}});
        // Measures the text from the line's start up to the index, so the index must not lie
        // before that start: the unsigned difference would wrap.
        auto xAt = [&](const TextLine& line, std::size_t at) {
            return box.minX() + line.logical.minX() + NSString(text.substr(line.start, at - line.start)).size(a).width;
        };
        const auto [from, to] = selection();
        c->setFillColor(CGColor{0.7, 0.82, 1, 1});
        for (const auto& line : lines) {
            // Cuts the selection to this line. With lines covering 0 to 12 and 12 to 24, a
            // selection from 5 to 20 fills 5 to 12 on the first and 12 to 20 on the second.
            const std::size_t a0 = std::max(from, line.start), a1 = std::min(to, line.start + line.length);
            if (from != to && a0 < a1)
                c->fill(CGRect{xAt(line, a0), box.minY() + line.logical.minY(), xAt(line, a1) - xAt(line, a0),
                               line.logical.height()});
        }
        // Limits a caret position that is past the end of the text, which substr could not take.
        const std::size_t at = std::min(caret(), text.size());
        const TextLine* on = &lines.front();
        // The last line starting at or before the caret wins, so a caret at 12, where the second
        // line begins, is drawn at the start of that line and not at the end of the first.
        for (const auto& line : lines)
            if (line.start <= at) on = &line;
        c->setFillColor(textColor.cgColor());
        c->fill(CGRect{xAt(*on, std::max(at, on->start)), box.minY() + on->logical.minY(), 1.5, on->logical.height()});
    }

private:
    std::string shown() const { return text() ? *text() : ""; }
    NSStringAttributes attributes() const {
        NSStringAttributes a;
        a.font = font;
        a.foregroundColor = textColor;
        a.paragraphStyle = NSParagraphStyle{NSTextAlignment::left};
        return a;
    }
};

// The info text's box: the text grows to what it needs and scrolls within it.
class InfoBox : public UIScrollView {
public:
    using UIScrollView::UIScrollView;
    std::shared_ptr<InfoTextView> text;
    // text must be set before the first layout, as it is used unchecked.
    void layoutSubviews() override {
        UIScrollView::layoutSubviews();
        // The text view is never shorter than the box, so a tap below a short text still lands in
        // it. When the text needs more, the content outgrows the box and scrolls.
        const CGFloat w = bounds().width(), h = std::max(bounds().height(), text->neededHeight(w));
        text->setFrame({0, 0, w, h});
        setContentSize({w, h});
    }
};

// The browser's pane laid out for its bounds: three columns (banks, presets, info), each with its
// buttons in a row below it, sharing the column's width.
class PresetsPaneView : public UIView {
public:
    using UIView::UIView;
    std::shared_ptr<UIView> banks, presets, info;
    std::vector<std::shared_ptr<UIView>> bankButtons, presetButtons, editButtons;
    // For 1000 by 600: the banks are 300 wide, the presets 400, and the info starts at 300 + 400 +
    // 24 = 724 with 268 left. Tables run from 8 to 548 and the buttons start at 556, one gap
    // lower. The three views must be set beforehand.
    void layoutSubviews() override {
        const CGRect b = bounds();
        const CGFloat gap = 8, buttonH = 36, bottom = buttonH + 2 * gap;
        const CGFloat banksW = std::max<CGFloat>(160, b.width() * 0.3), presetsW = b.width() * 0.4;
        // The banks column keeps at least 160, so in a narrow pane the info column gives way: at a
        // width of 400 it gets 48, and it stops at 0 rather than going negative.
        const CGFloat infoX = banksW + presetsW + 3 * gap, infoW = std::max<CGFloat>(0, b.width() - infoX - gap);
        const CGFloat tableH = std::max<CGFloat>(0, b.height() - bottom - gap), rowY = b.height() - buttonH - gap;
        banks->setFrame({gap, gap, banksW, tableH});
        presets->setFrame({banksW + 2 * gap, gap, presetsW, tableH});
        info->setFrame({infoX, gap, infoW, tableH});
        row(bankButtons, gap, banksW, rowY, buttonH);
        row(presetButtons, banksW + 2 * gap, presetsW, rowY, buttonH);
        row(editButtons, infoX, infoW, rowY, buttonH);
    }

private:
    static void row(const std::vector<std::shared_ptr<UIView>>& views, CGFloat x, CGFloat width, CGFloat y, CGFloat h) {
        const CGFloat gap = 8, n = CGFloat(views.size());
        // Shares the width after the gaps, up to 120 each: two buttons in 268 could have 130 and
        // get 120, while in 160 they get 76. An empty row divides by zero in floating point, which
        // is harmless because no frame is then set.
        const CGFloat w = std::min<CGFloat>(120, std::max<CGFloat>(0, (width - gap * (n - 1)) / n));
        for (std::size_t i = 0; i < views.size(); ++i) views[i]->setFrame({x + CGFloat(i) * (w + gap), y, w, h});
    }
};
}  // namespace

// Describes the scene, its views and its popovers. A second call returns at once, so it may be
// called from several places.
void PresetsController::registerStoryboard() {
    if (UIStoryboard::isRegistered("PresetsPanel")) return;
    UIStoryboardScene s;
    s.identifier = "PresetsController";
    s.makeController = [](const NSCoder& coder) { return std::make_shared<PresetsController>(coder); };
    s.buildView = [](UIViewController& vc) {
        auto& c = static_cast<PresetsController&>(vc);
        const auto pane = std::make_shared<PresetsPaneView>(vc.view()->bounds());
        pane->setAutoresizingMask(UIViewAutoresizing::flexibleWidth | UIViewAutoresizing::flexibleHeight);
        vc.view()->addSubview(pane);
        const auto root = std::static_pointer_cast<UIView>(pane);
        root->setBackgroundColor(PaneStyle::background());
        auto banks = std::make_shared<UITableView>(CGRect{});
        banks->registerCell("PresetCollectionCell", [] { return std::make_shared<PresetCollectionCell>(); });
        auto presets = std::make_shared<UITableView>(CGRect{});
        presets->registerCell("PresetCell", [] { return std::make_shared<PresetCell>(); });
        auto info = std::make_shared<InfoBox>(CGRect{});
        info->text = std::make_shared<InfoTextView>(CGRect{});
        info->text->font = UIFont::systemFont(14);
        info->text->textColor = UIColor(0.85, 0.85, 0.88, 1);
        info->addSubview(info->text);
        info->layer()->setCornerRadius(3);
        info->layer()->setBorderWidth(1);
        auto reorder = makeValueButton<SynthUIButton>();
        reorder->setTitle("Reorder");
        for (const std::shared_ptr<UIView>& v : std::vector<std::shared_ptr<UIView>>{banks, presets, info, reorder})
            root->addSubview(v);
        // The button is added to the root before it is returned: the outlets are weak, and without
        // a parent view the button would be destroyed as soon as it was assigned.
        auto addButton = [&](const char* title) {
            auto button = makeValueButton<PresetUIButton>();
            button->setTitle(title);
            root->addSubview(button);
            return button;
        };
        c.newPresetButton = addButton("New Preset");
        c.newBankButton = addButton("New Bank");
        auto import = makeValueButton<SynthUIButton>();
        import->setTitle("Import");
        root->addSubview(import);
        c.importButton = import;
        c.doneEditingButton = addButton("Done");
        c.cancelEditingButton = addButton("Cancel");
        // Matches the state outside text editing; showEditingButtons changes it once editing
        // begins.
        for (const auto& b2 : {c.doneEditingButton.lock(), c.cancelEditingButton.lock()}) b2->setHidden(true);
        // The pane's layout uses these unchecked, so they are filled in before the layoutSubviews
        // call below.
        pane->banks = banks;
        pane->presets = presets;
        pane->info = info;
        pane->bankButtons = {c.newPresetButton.lock(), c.newBankButton.lock()};
        pane->presetButtons = {reorder, import};
        pane->editButtons = {c.doneEditingButton.lock(), c.cancelEditingButton.lock()};
        // Laid out now: the tables are filled and scrolled to their rows before the first layout.
        pane->layoutSubviews();
        c.banksTableView = banks;
        c.presetsTableView = presets;
        c.presetDescriptionField = info->text;
        c.reorderButton = reorder;
    };
    // Saving and renaming share one popover, told apart by identifier in prepare, and both open
    // from the presets table.
    for (const char* identifier : {"SegueToSave", "SegueToEdit"}) {
        UIStoryboardSegueTemplate t;
        t.identifier = identifier;
        t.destination = "PresetSavePopOver";
        t.kind = UIStoryboardSegue::Kind::popover;
        t.anchor = [](UIViewController& source) -> std::shared_ptr<UIView> {
            return static_cast<PresetsController&>(source).presetsTableView.lock();
        };
        s.segues.push_back(t);
    }
    UIStoryboardSegueTemplate bankEdit;
    bankEdit.identifier = "SegueToBankEdit";
    bankEdit.destination = "BankEditorPopOver";
    bankEdit.kind = UIStoryboardSegue::Kind::popover;
    // The anchor is looked up when the popover opens, not when the scene is registered, because
    // the table does not exist until the view is built.
    bankEdit.anchor = [](UIViewController& source) -> std::shared_ptr<UIView> {
        return static_cast<PresetsController&>(source).banksTableView.lock();
    };
    s.segues.push_back(bankEdit);
    // The two popover scenes are registered along with this one, since the segues above name them
    // as destinations.
    UIStoryboard::registerStoryboard(
        {"PresetsPanel", "PresetsController", {s, PresetSavePopOver::scene(), BankEditorPopOver::scene()}});
}
