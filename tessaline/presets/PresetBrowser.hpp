#pragma once
// The preset browser's list logic without a screen: the rows of the bank and preset tables and
// their cells, MIDI program change and bank select, the naming pop-over's save and rename, bank
// rename, and which of the six buttons show while the description is edited. The browser screen
// binds its tables, cells and pop-overs to it.
//
// MIDI arrives on the MIDI thread; both program change and bank select hop to the main queue,
// where the banks and the shown row change, so nothing is read while it changes.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brindle/midi/BRMIDIListener.hpp"
#include "tessaline/presets/PresetsManager.hpp"

class Conductor;

class PresetBrowser : public BRMIDIListener, public std::enable_shared_from_this<PresetBrowser> {
public:
    enum class Table { banks, presets };

    // What one row of the preset table shows; a cell without a preset is left blank.
    struct PresetCellModel {
        std::optional<InstrumentPreset> preset;
        std::optional<std::uint8_t> programNumber;
        std::optional<std::uint8_t> bankNumber;
        bool isFavorite = false;
        // "3 ▸ 12: Name", "12: Name" or "Name".
        std::string label() const;
    };
    // One row of the bank table; `bankText` is the bank's number.
    struct CollectionCellModel {
        std::shared_ptr<const PresetCollection> collection;
        std::optional<std::string> bankText;
    };
    struct Buttons {
        bool doneEditing = false;
        bool cancelEditing = false;
        bool newPreset = true;
        bool newBank = true;
        bool reorder = true;
        bool import = true;
    };

    static std::shared_ptr<PresetBrowser> create(std::shared_ptr<PresetsManager> presetsList,
                                                 std::shared_ptr<Conductor> conductor, bool isPad);
    ~PresetBrowser() override;

    const std::shared_ptr<PresetsManager> presetsList;
    const std::shared_ptr<Conductor> conductor;
    const bool isPad;
    std::optional<std::string> visibleCollectionName;
    std::optional<UUID> visibleBankID;
    std::string presetDescription;  // the description field's text
    Buttons buttons;
    // Times the tables were rebuilt, and the screen's hooks for it.
    std::size_t bankReloads = 0;
    std::size_t presetReloads = 0;
    std::function<void()> onReloadBanks;
    std::function<void()> onReloadPresets;

    // When the screen loads: shows the first bank by number and, with a conductor, listens to its MIDI.
    void viewDidLoad();

    std::shared_ptr<const PresetCollection> visibleCollection() const;
    int numberOfSections() const { return 1; }
    double heightForRow() const { return isPad ? 44 : 32; }
    std::size_t numberOfRows(Table table) const;
    // A blank cell (no collection, no preset) for a row outside the list.
    CollectionCellModel bankCell(std::size_t row) const;
    PresetCellModel presetCell(std::size_t row) const;

    void selectCollection(const PresetCollection& collection);
    // The shown bank, else the first bank holding the current preset, else "User Bank"; shown.
    PresetBank visibleBank();
    void reloadBanks();
    void reloadPresets();

    void receivedMIDIProgramChange(std::uint8_t program, std::uint8_t channel, MIDIPortID portID,
                                   MIDITimeStamp offset) override;
    void receivedMIDIController(std::uint8_t controller, std::uint8_t value, std::uint8_t channel, MIDIPortID portID,
                                MIDITimeStamp offset) override;

    // The naming pop-over: rename the current preset, or save the instrument's sound under `name`
    // (in place of the current preset when the name is its own, else appended to `visibleBank()`).
    // Returns a bank whose file could not be written; the current preset stays as it was unless
    // some other bank was written.
    std::optional<std::string> didFinishEditing(const std::string& name, bool isEditingPreset);
    // False, and the bank as it was, when its file could not be written.
    bool renameBank(const PresetBank& bank, const std::string& to);

    void textViewDidBeginEditing();
    void textViewDidEndEditing();
    // A touch on the screen or the toolbar's "Done".
    void endEditing();
    // Phones get the "Done" toolbar over the keyboard.
    bool showsDoneToolbar() const { return !isPad; }

private:
    PresetBrowser(std::shared_ptr<PresetsManager> presetsList, std::shared_ptr<Conductor> conductor, bool isPad);
    bool hears(std::uint8_t channel) const;
    void programChange(std::uint8_t program, std::uint8_t channel);
    void bankSelect(std::uint8_t index, std::uint8_t channel);

    std::shared_ptr<BRMIDIListener> midiForwarder_;
};
