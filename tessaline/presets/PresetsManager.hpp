#pragma once
// The one in-memory owner of the instrument's banks. At creation it merges the banks stored in
// the shared container with the factory banks of the sound-assets bundle, leaves out the banks
// "settings.json" lists as deleted, keeps a "Favorites" bank of full preset copies, numbers the
// banks 0, 1, 2 … and stores them all again. Every edit works on copies, writes the changed bank
// back by uuid and stores it. Main thread only.
//
// Both programs change the same files. Every store is a read-modify-write of the bank's file
// under the container's lock (FilePersistence::lockSharedContainer): what this manager changed
// since it last saw the bank (presets added, edited or removed by uid, its name, its number) is
// applied onto what the file holds now, and memory then holds the file's bank. So concurrent
// saves all stay, and a deletion stays one: a preset or bank another program removed does not
// come back from this manager's older copy (an edit of a removed preset is dropped; a bank whose
// uuid is listed as deleted is never written again). Each preset's `position` is its place in
// its bank.
//
// Files are never lost to the merge: a stored file neither bank reader takes is logged and left
// as it is, and no bank is ever stored at its path (a bank whose name would land there gets a
// unique name); stored banks whose names or uuids collide get unique ones; banks stored at an
// older path are moved to their name's path once the new file reads back. A renamed bank is
// rewritten where it is and then renamed in one step; two files holding one bank alike but for
// its name and number (what a stop in such a move leaves) load as one, the newer file kept.
// Nothing is written that the reader would refuse: a bank whose file would pass
// `PresetBank::maxFileBytes` is not stored, and `storeError()` says so.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/URL.hpp"
#include "tessaline/presets/AppSetting.hpp"
#include "tessaline/presets/DiskManager.hpp"
#include "tessaline/presets/PresetBank.hpp"

// The screens' owner, which keeps the settings record.
class PresetManagerDelegate {
public:
    virtual ~PresetManagerDelegate() = default;
    virtual std::shared_ptr<AppSetting> appSettings() = 0;
    virtual void gatherAndSaveAppSettings() = 0;
};

class PresetsManager {
public:
    static constexpr const char* favoritesName = "Favorites";
    static constexpr const char* allName = "All";
    static constexpr const char* alphabeticalName = "Alphabetical";
    static constexpr const char* userBankName = "User Bank";
    static constexpr const char* importBankName = "Import Bank";
    static constexpr const char* initPresetSuffix = " Init Preset";
    static constexpr std::size_t maxBanks = 256;  // numbers 0 … 255

    // Made (and loaded) once, on first use from any thread.
    static std::shared_ptr<PresetsManager> shared();
    // Loads the banks. Tests make their own over a temporary container.
    PresetsManager();

    std::shared_ptr<PresetManagerDelegate> delegate;
    std::vector<PresetBank> banksLoaded;

    // Loading and collections.
    // Sorted by bank number; nothing when the assets bundle is missing.
    std::optional<std::vector<PresetBank>> factoryBanks() const;
    std::vector<InstrumentPreset> allPresets() const;
    // `preset(atPosition:)`: the first of `allPresets()` at that position in its bank, whatever
    // the current bank is; none when no preset has it.
    std::optional<InstrumentPreset> preset(int atPosition) const;
    std::shared_ptr<const PresetCollection> allCollection() const;
    std::shared_ptr<const PresetCollection> alphabeticalCollection() const;
    // The loaded Favorites bank, else a new empty one (fresh uuid each call) neither stored nor added.
    PresetBank favoritesBank() const;
    // All, Alphabetical, Favorites.
    std::vector<std::shared_ptr<const PresetCollection>> presetCollections() const;
    std::vector<PresetBank> nonFavoriteBanks(const std::vector<PresetBank>& banks) const;
    // The loaded banks but Favorites, by bank number.
    std::vector<PresetBank> banksInNumberOrder() const;
    // The browser's rows: `presetCollections()`, then the banks by number.
    std::vector<std::shared_ptr<const PresetCollection>> fullList() const;
    // A bank of the same uuid is replaced in memory; otherwise the bank is (numbered with the
    // count of loaded banks,) stored and appended. False, and nothing added, when numbering would
    // pass 255 or the file cannot be written (logged).
    bool addBank(const PresetBank& bank, bool assignBankNumber);
    void updateBankInMemory(const PresetBank& bank);
    // Numbers the banks but Favorites 0, 1, 2 … by number and stores each.
    void renumberBanks();

    // Edits, names and import.
    // The bank of that name as the container holds it now (another program may have made it),
    // else a new one (unique name, next number) neither stored nor added.
    PresetBank bank(const std::string& named);
    PresetBank makeBank(const std::string& named, bool withInitPreset) const;
    void deleteBank(const PresetBank& bank);
    void deletePreset(const InstrumentPreset& preset);
    // The name given in every bank but Favorites; nothing when no bank holds the preset or none
    // could be written. A bank changes in memory only once its file is written; those that could
    // not be are named in `unwritten`.
    std::optional<std::string> renamePreset(const InstrumentPreset& preset, const std::string& to,
                                            std::vector<std::string>* unwritten = nullptr);
    // Replaces the preset in every bank but Favorites that holds it; a bank changes in memory only
    // once its file is written, and those that could not be are named in `unwritten`. True when
    // some bank changed.
    bool updatePreset(const InstrumentPreset& preset, const InstrumentPreset& with,
                      std::vector<std::string>* unwritten = nullptr);
    // True when the preset is now a favourite.
    bool toggleFavorite(const InstrumentPreset& preset);
    // Its place in the first bank that holds it; nothing past 255.
    std::optional<std::uint8_t> programNumber(const InstrumentPreset& of) const;
    std::optional<std::uint8_t> bankNumber(const InstrumentPreset& of) const;
    // Names no other preset (but those with `excludingUid`) or row of the browser (but the bank
    // `excludingBank`) has; bank names also avoid the paths of unreadable stored files.
    std::string uniquePresetName(const std::string& name, const std::optional<std::string>& excludingUid = {}) const;
    std::string uniqueBankName(const std::string& name, const std::optional<UUID>& excludingBank = {}) const;
    // A preset file into a bank (a bank not loaded yet is added, or joined as `commitBank` with
    // `intoNamesake` does): fresh uid, unique name, the file's uid kept as `originalUid`.
    std::optional<InstrumentPreset> importPreset(const URL& from, const PresetBank& into);
    // A bank file as a new bank: unique name, a fresh uuid when its own is taken, fresh preset uids.
    std::optional<PresetBank> importBank(const URL& from);

    // Reads the container again: banks changed, added or removed by the other program, as the
    // files hold them.
    void reloadFromContainer();

    // The preset the settings name as the one chosen last: by its uid in its bank (another bank
    // holding that uid next); only settings written without a uid fall back on the position.
    std::optional<InstrumentPreset> storedCurrentPreset(const AppSetting& settings) const;
    // Records the preset as the one chosen last: uid, the bank holding it, its place there.
    void noteCurrentPreset(AppSetting& settings, const std::optional<InstrumentPreset>& preset) const;

    // Puts back deleted factory banks and the shipped values of every factory preset (by uid) in
    // the factory banks; user banks and presets the user added stay. False without factory banks.
    bool restoreFactoryPresets();

    // Stores a changed bank (a renamed one moves to its new name's file) and writes back what the
    // file then holds, or adds it when it is not loaded yet; false, and nothing changed in memory,
    // when the file cannot be written, a name or text is too long, or another program deleted
    // the bank (it then leaves memory too); `storeError()` then says why. With `intoNamesake`, a
    // bank not loaded (one `bank(named)` made) whose name another program has stored meanwhile
    // gives its presets to that bank instead of becoming a second one.
    bool commitBank(const PresetBank& bank, bool intoNamesake = false);
    // `commitBank` for a loaded bank, or the file alone for one that is not: refused (false) at
    // the path of an unreadable file.
    bool storeBank(const PresetBank& bank);
    bool removeStoredFile(const std::string& relativePath) const;
    // Why the last store of a bank failed, for the user; empty when it did not.
    const std::string& storeError() const { return storeError_; }
    const PresetBank* loaded(const UUID& uuid) const;
    const PresetBank* bankHolding(const std::string& uid) const;

    // The stored bank files found at start-up that no reader took, left as they are: the bank's
    // name (the file's name when it gives none) and the file's full path, for telling the user.
    struct UnreadableBank {
        std::string name;
        std::string path;
    };
    const std::vector<UnreadableBank>& unreadableBanks() const { return unreadableBanks_; }

private:
    void loadBanks();
    // This manager's change of a loaded bank (or a new one) applied onto its file under the
    // lock; the bank as stored, nothing when it was not. Memory is not touched.
    std::optional<PresetBank> writeChange(const PresetBank& bank);

    // The deleted banks of the owner's settings, or (`fileOnly`, or without an owner) as the
    // file lists them now.
    std::set<std::string> deletedIDs(bool fileOnly = false) const;
    void changeDeletedIDs(const std::vector<std::string>& add, const std::vector<std::string>& drop);
    // Changes the preset in every bank but Favorites that holds it, each bank in memory only once
    // its file is written (`what` names the edit in the log). True when some bank changed.
    bool changePresetInBanks(const InstrumentPreset& preset, const std::string& what,
                             const std::function<void(InstrumentPreset&)>& change, std::vector<std::string>* unwritten);

    // Paths of stored files no reader took, and the names whose files they would be.
    std::set<std::string> unreadablePaths_;
    std::vector<std::string> blockedNames_;
    std::vector<UnreadableBank> unreadableBanks_;
    bool loading_ = false;
    std::string storeError_;
    DiskManager disk_;
};

void sortBanksByBankNumber(std::vector<PresetBank>& banks);
std::vector<std::shared_ptr<const PresetCollection>> presetCollections(const std::vector<PresetBank>& banks);
