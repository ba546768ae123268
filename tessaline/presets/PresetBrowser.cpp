/*
 * Drives the preset browser: it supplies the rows of the bank and preset tables, follows MIDI
 * program and bank changes, and saves or renames presets and banks. The shown collection is
 * remembered by name, plus a uuid when it is a bank, and is looked up again in the
 * `PresetsManager` whenever it is needed. MIDI events arrive through a forwarder and are moved to
 * the main queue before they touch this state. Edits are written through the manager first, and
 * only then are the conductor and the tables told.
 */
#include "tessaline/presets/PresetBrowser.hpp"

#include <algorithm>

#include "platform/foundation/DispatchQueue.hpp"
#include "tessaline/audio/Conductor.hpp"
#include "tessaline/audio/LocalNotificationCenter.hpp"
#include "tessaline/presets/PresetsLog.hpp"

namespace {
// The MIDI client keeps its listeners; this keeps only a weak hold on the browser.
class Forwarder : public BRMIDIListener {
public:
    explicit Forwarder(std::weak_ptr<PresetBrowser> browser) : browser_(std::move(browser)) {}
    void receivedMIDIProgramChange(std::uint8_t program, std::uint8_t channel, MIDIPortID portID,
                                   MIDITimeStamp offset) override {
        // The locked pointer keeps the browser alive for the length of the call; once it is gone,
        // events are dropped.
        if (auto b = browser_.lock()) b->receivedMIDIProgramChange(program, channel, portID, offset);
    }
    void receivedMIDIController(std::uint8_t controller, std::uint8_t value, std::uint8_t channel, MIDIPortID portID,
                                MIDITimeStamp offset) override {
        if (auto b = browser_.lock()) b->receivedMIDIController(controller, value, channel, portID, offset);
    }

private:
    std::weak_ptr<PresetBrowser> browser_;
};

const char* truth(bool value) { return value ? "true" : "false"; }
}  // namespace

// With bank 3 and program 0 a preset "Lead" reads "3 ▸ 0: Lead"; without numbers only the name is
// left. `std::to_string` widens the bytes to int, so they print as numbers and not as characters.
std::string PresetBrowser::PresetCellModel::label() const {
    std::string text;
    if (bankNumber) text += std::to_string(*bankNumber) + " \u25b8 ";
    if (programNumber) text += std::to_string(*programNumber) + ": ";
    return text + (preset ? preset->name : "");
}

std::shared_ptr<PresetBrowser> PresetBrowser::create(std::shared_ptr<PresetsManager> presetsList,
                                                     std::shared_ptr<Conductor> conductor, bool isPad) {
    return std::shared_ptr<PresetBrowser>(new PresetBrowser(std::move(presetsList), std::move(conductor), isPad));
}

PresetBrowser::PresetBrowser(std::shared_ptr<PresetsManager> list, std::shared_ptr<Conductor> c, bool pad)
    : presetsList(std::move(list)), conductor(std::move(c)), isPad(pad) {}

PresetBrowser::~PresetBrowser() {
    // Both may be unset: the forwarder exists only after `viewDidLoad` has run with a conductor.
    if (midiForwarder_ && conductor) conductor->midi->removeListener(*midiForwarder_);
}

void PresetBrowser::viewDidLoad() {
    const auto banks = presetsList->banksInNumberOrder();
    if (!banks.empty()) selectCollection(banks.front());
    if (conductor && !midiForwarder_) {
        // `weak_from_this` works only once a `shared_ptr` owns the browser, which is not yet so in
        // the constructor. That is why the listener is added here, and the check above keeps a
        // second call from adding another.
        midiForwarder_ = std::make_shared<Forwarder>(weak_from_this());
        conductor->midi->addListener(midiForwarder_);
    }
}

// Tables.

std::shared_ptr<const PresetCollection> PresetBrowser::visibleCollection() const {
    // Searched afresh on each call, so callers get the manager's present state and must cope with
    // null when nothing is selected or no row has that name.
    if (!visibleCollectionName) return nullptr;
    for (auto& row : presetsList->fullList())
        if (row->name == *visibleCollectionName) return row;
    return nullptr;
}

std::size_t PresetBrowser::numberOfRows(Table table) const {
    if (table == Table::banks) return presetsList->fullList().size();
    const auto shown = visibleCollection();
    return shown ? shown->presets.size() : 0;
}

PresetBrowser::CollectionCellModel PresetBrowser::bankCell(std::size_t row) const {
    const auto rows = presetsList->fullList();
    // A row past the end gives an empty cell, since the list may have shrunk since the table asked
    // for its row count.
    if (row >= rows.size()) return {};
    CollectionCellModel cell{rows[row], std::nullopt};
    // The list mixes banks with other collections, and only a `PresetBank` can have a number to
    // show.
    if (const auto* bank = dynamic_cast<const PresetBank*>(rows[row].get()); bank && bank->midiBankChangeNumber)
        cell.bankText = std::to_string(*bank->midiBankChangeNumber);
    return cell;
}

PresetBrowser::PresetCellModel PresetBrowser::presetCell(std::size_t row) const {
    const auto shown = visibleCollection();
    if (!shown || row >= shown->presets.size()) return {};
    const std::string& uid = shown->presets[row].uid;
    // A row shows the bank's record, so a Favorites row follows edits to its preset.
    const auto all = presetsList->allPresets();
    // A uid that no bank holds any more leaves the cell empty.
    const auto found = std::find_if(all.begin(), all.end(), [&](const InstrumentPreset& p) { return p.uid == uid; });
    if (found == all.end()) return {};
    PresetCellModel cell;
    cell.preset = *found;
    const auto favorites = presetsList->favoritesBank();
    cell.isFavorite = std::any_of(favorites.presets.begin(), favorites.presets.end(),
                                  [&](const InstrumentPreset& p) { return p.uid == uid; });
    // In a bank the row itself is the program number, and rows from 256 on get none because it
    // would not fit a byte. In other collections the row says nothing about the preset's place, so
    // the manager is asked for its bank and program.
    if (dynamic_cast<const PresetBank*>(shown.get())) {
        if (row <= 255) cell.programNumber = static_cast<std::uint8_t>(row);
    } else {
        cell.programNumber = presetsList->programNumber(*found);
        cell.bankNumber = presetsList->bankNumber(*found);
    }
    return cell;
}

void PresetBrowser::selectCollection(const PresetCollection& collection) {
    const auto* bank = dynamic_cast<const PresetBank*>(&collection);
    // Cleared for a collection that is not a bank, so that `visibleBank` doesn't return to a bank
    // selected earlier.
    visibleBankID = bank ? std::optional<UUID>(bank->uuid) : std::nullopt;
    visibleCollectionName = collection.name;
    reloadBanks();
    reloadPresets();
}

// Picks the bank that new presets go into: the selected one, else the first that holds the current
// preset, else the user bank. It also selects the choice, so both tables reload on each call. The
// result is a copy, and changes to it count only after `commitBank`.
PresetBank PresetBrowser::visibleBank() {
    const auto banks = presetsList->banksInNumberOrder();
    std::optional<PresetBank> chosen;
    for (const auto& b : banks)
        if (visibleBankID && b.uuid == *visibleBankID) {
            chosen = b;
            break;
        }
    if (!chosen && conductor)
        if (const auto current = conductor->currentPreset())
            for (const auto& b : banks)
                if (std::any_of(b.presets.begin(), b.presets.end(),
                                [&](const InstrumentPreset& p) { return p.uid == current->uid; })) {
                    chosen = b;
                    break;
                }
    if (!chosen) chosen = presetsList->bank(PresetsManager::userBankName);
    selectCollection(*chosen);
    return *chosen;
}

void PresetBrowser::reloadBanks() {
    // The counter goes up even when no callback is set.
    ++bankReloads;
    if (onReloadBanks) onReloadBanks();
}

void PresetBrowser::reloadPresets() {
    ++presetReloads;
    if (onReloadPresets) onReloadPresets();
}

// MIDI.

bool PresetBrowser::hears(std::uint8_t channel) const {
    // The settings are read when the queued event runs, not when it arrived, so a channel changed
    // in between already applies.
    return conductor && (channel == conductor->midiChannelIn.load() || conductor->omniMode.load());
}

void PresetBrowser::receivedMIDIProgramChange(std::uint8_t program, std::uint8_t channel, MIDIPortID, MIDITimeStamp) {
    if (!conductor) return;
    // Captures a weak pointer, so a waiting event neither keeps a closed browser alive nor reaches
    // a destroyed one.
    DispatchQueue::main().async([weak = weak_from_this(), program, channel] {
        if (auto self = weak.lock()) self->programChange(program, channel);
    });
}

void PresetBrowser::receivedMIDIController(std::uint8_t controller, std::uint8_t value, std::uint8_t channel,
                                           MIDIPortID, MIDITimeStamp) {
    // Bank select's most significant byte only.
    if (!conductor || controller != 0) return;
    DispatchQueue::main().async([weak = weak_from_this(), value, channel] {
        if (auto self = weak.lock()) self->bankSelect(value, channel);
    });
}

void PresetBrowser::programChange(std::uint8_t program, std::uint8_t channel) {
    if (!hears(channel)) return;
    const auto shown = visibleCollection();
    // Programs count from 0 within the shown collection: with five presets, 4 picks the last and 5
    // is ignored.
    if (!shown || program >= shown->presets.size()) return;
    // The collection's own record: for Favorites, the copy kept there.
    const InstrumentPreset preset = shown->presets[program];
    conductor->applyPresetValues(preset);
    conductor->setCurrentPreset(preset);
}

void PresetBrowser::bankSelect(std::uint8_t index, std::uint8_t channel) {
    if (!hears(channel)) return;
    // The value is a position in the number-ordered list, not a bank's own number: with banks
    // numbered 3 and 7, value 1 selects the second and value 7 does nothing.
    const auto banks = presetsList->banksInNumberOrder();
    if (index < banks.size()) selectCollection(banks[index]);
}

// Naming and renaming.

std::optional<std::string> PresetBrowser::didFinishEditing(const std::string& name, bool isEditingPreset) {
    const auto current = conductor ? conductor->currentPreset() : std::nullopt;
    if (!current) {
        deboog(std::string("didFinishEditing fail - conductor isNil: ") + truth(!conductor) +
               " currentPreset isNil: " + truth(!current));
        return std::nullopt;
    }
    InstrumentPreset result = *current;
    std::vector<std::string> unwritten;
    if (isEditingPreset) {
        const auto given = presetsList->renamePreset(*current, name, &unwritten);
        if (!given) {
            // No new name has two causes: a failed write, which is reported, and an unchanged
            // name, which is only logged.
            if (!unwritten.empty()) return unwritten.front();
            deboog("newName was same as old " + name);
            return std::nullopt;
        }
        result.name = *given;
    } else {
        const auto all = presetsList->allPresets();
        const auto stored = std::find_if(all.begin(), all.end(), [&](const InstrumentPreset& p) { return p.uid == current->uid; });
        if (current->name == name && stored != all.end()) {
            // The sound changes; the preset stays the same one, where it is.
            result = InstrumentPreset::snapshot(name, conductor->allParameters(), stored->infoText, stored->bankNumber,
                                                stored->programChangeNumber, conductor->modwheelDest());
            // The snapshot is a new record, so the stored identity and place are put back;
            // otherwise the same preset would appear under another uid and its other copies would
            // no longer match.
            result.uid = stored->uid;
            result.originalUid = stored->originalUid;
            result.position = stored->position;
            if (!presetsList->updatePreset(*stored, result, &unwritten)) return unwritten.front();
        } else {
            // A new preset takes the browser's description, where overwriting keeps the stored
            // text.
            result = InstrumentPreset::snapshot(name, conductor->allParameters(), presetDescription, 0, 0,
                                                conductor->modwheelDest());
            PresetBank target = visibleBank();
            if (std::none_of(target.presets.begin(), target.presets.end(),
                             [&](const InstrumentPreset& p) { return p.uid == result.uid; }))
                target.presets.push_back(result);
            // A "User Bank" made here goes into the one another program may have made meanwhile.
            if (!presetsList->commitBank(target, true)) return target.name;
            // Searches by uid and not by the target's uuid, because the commit may have put the
            // preset into a different bank.
            if (const PresetBank* saved = presetsList->bankHolding(result.uid)) {
                selectCollection(*saved);
                // As stored, with its place in the bank.
                for (const auto& p : saved->presets)
                    if (p.uid == result.uid) result = p;
            }
        }
    }
    // Reached by all three ways, so `result` must be final here: the conductor and the
    // notification both get this record.
    conductor->replaceCurrentPreset(result);
    reloadPresets();
    LocalNotificationCenter::shared().center.post(PresetLoaded, &conductor->uid, {{"preset", result}});
    // Some banks holding the preset may still have failed: the ones written keep the change.
    if (!unwritten.empty()) return unwritten.front();
    return std::nullopt;
}

// The name used can differ from `to` if that one is taken. Returns false when the file can't be
// written, and then the tables aren't reloaded.
bool PresetBrowser::renameBank(const PresetBank& bank, const std::string& to) {
    const std::string name = presetsList->uniqueBankName(to, bank.uuid);
    // The bank as loaded: only its name changes.
    const PresetBank* current = presetsList->loaded(bank.uuid);
    // `bank` may be an older copy held by the caller; it is used only when the manager has no bank
    // loaded under that uuid.
    PresetBank renamed = current ? *current : bank;
    renamed.name = name;
    // The old file goes only once the new one is written.
    if (!presetsList->commitBank(renamed)) {
        deboog("couldn't rename bank " + bank.name + " to " + name + ": its file could not be written");
        return false;
    }
    deboog("did rename bank " + bank.name + " to " + name);
    reloadBanks();
    return true;
}

// Editing the description.

void PresetBrowser::textViewDidBeginEditing() {
    // The values are given by position, so reordering the members of `Buttons` would change which
    // ones are switched on.
    buttons = {true, true, false, false, false, false};
}

// Goes back to the defaults declared in `Buttons`, whatever was set before, so calling it twice
// does no harm.
void PresetBrowser::textViewDidEndEditing() { buttons = Buttons{}; }

void PresetBrowser::endEditing() { textViewDidEndEditing(); }
