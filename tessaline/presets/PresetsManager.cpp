#include "tessaline/presets/PresetsManager.hpp"

#include <algorithm>
#include <map>

#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/NSBundle.hpp"
#include "tessaline/audio/UniqueName.hpp"
#include "tessaline/presets/AutomaticPresetCollection.hpp"
#include "tessaline/presets/FileConstants.hpp"
#include "tessaline/presets/PresetsLog.hpp"
#include "tessaline/presets/SettingsStore.hpp"

namespace {
int numberOf(const PresetBank& bank) { return bank.midiBankChangeNumber.value_or(0); }

bool holds(const PresetBank& bank, const std::string& uid) {
    return std::any_of(bank.presets.begin(), bank.presets.end(), [&](const auto& p) { return p.uid == uid; });
}

InstrumentPreset* firstWithUid(PresetBank& bank, const std::string& uid) {
    for (auto& p : bank.presets)
        if (p.uid == uid) return &p;
    return nullptr;
}

std::string lowercased(const std::string& text) {
    std::string out = text;
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string urlText(const URL& url) { return "file://" + url.path(); }
}  // namespace

void sortBanksByBankNumber(std::vector<PresetBank>& banks) {
    std::stable_sort(banks.begin(), banks.end(),
                     [](const PresetBank& a, const PresetBank& b) { return numberOf(a) < numberOf(b); });
}

std::vector<std::shared_ptr<const PresetCollection>> presetCollections(const std::vector<PresetBank>& banks) {
    std::vector<std::shared_ptr<const PresetCollection>> out;
    for (const auto& bank : banks) out.push_back(std::make_shared<PresetBank>(bank));
    return out;
}

std::shared_ptr<PresetsManager> PresetsManager::shared() {
    static const std::shared_ptr<PresetsManager> manager = std::make_shared<PresetsManager>();
    return manager;
}

PresetsManager::PresetsManager() { loadBanks(); }

// Loading.

std::optional<std::vector<PresetBank>> PresetsManager::factoryBanks() const {
    const auto bundle = NSBundle::bundleWithIdentifier(FileConstants::assetsBundleID);
    if (!bundle) return std::nullopt;
    std::vector<PresetBank> banks;
    for (const auto& path : bundle->pathsForResourcesOfType(PresetBank::fileSuffix, DiskManager::banksFolder)) {
        try {
            if (auto bank = PresetBank::fromJSONData(FileManager::defaultManager().contentsOfFile(path)))
                banks.push_back(std::move(*bank));
        } catch (const std::exception&) {
        }
    }
    sortBanksByBankNumber(banks);
    return banks;
}

void PresetsManager::loadBanks() {
    // Read before anything attaches as delegate, so deleted banks stay deleted.
    const std::set<std::string> deleted = deletedIDs();

    struct Loaded {
        PresetBank bank;
        std::optional<std::string> path;  // where it was read from; none for a factory bank
    };
    std::vector<Loaded> stored;
    if (const auto files = disk_.readStoredFiles())
        for (const auto& file : *files) {
            if (!file.bank) {
                deboog("left " + file.path + " as it is: no bank can be read from it (" + file.error + ")");
                unreadablePaths_.insert(file.path);
                const std::string folder = std::string(DiskManager::banksFolder) + "/";
                const std::string suffix = std::string(".") + PresetBank::fileSuffix;
                const std::string& p = file.path;
                if (p.size() >= folder.size() + suffix.size() && p.find('/', folder.size()) == std::string::npos &&
                    p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0)
                    if (auto name = DiskManager::nameOfStem(
                            p.substr(folder.size(), p.size() - folder.size() - suffix.size())))
                        blockedNames_.push_back(*name);
                continue;
            }
            if (!file.strict) deboog("read " + file.path + " leniently (" + file.error + ")");
            stored.push_back({*file.bank, file.path});
        }

    // Stored banks by number, an unnumbered one between 0 and 1.
    std::stable_sort(stored.begin(), stored.end(), [](const Loaded& a, const Loaded& b) {
        const auto key = [](const Loaded& l) {
            return l.bank.midiBankChangeNumber ? 2 * int(*l.bank.midiBankChangeNumber) : 1;
        };
        return key(a) < key(b);
    });

    std::vector<Loaded> banks = stored;
    if (const auto factory = factoryBanks())
        for (const auto& f : *factory) {
            const bool known = std::any_of(stored.begin(), stored.end(), [&](const Loaded& s) {
                return s.bank.uuid == f.uuid || s.bank.name == f.name;
            });
            if (!known) banks.push_back({f, std::nullopt});
        }
    std::erase_if(banks, [&](const Loaded& l) { return deleted.count(l.bank.uuid.uuidString()) != 0; });

    // One bank per uuid and per file: a later bank with a taken uuid gets a fresh one; names are
    // given first to banks already stored under their own name.
    std::set<UUID> uuids;
    for (auto& l : banks) {
        if (uuids.count(l.bank.uuid)) {
            deboog("bank " + l.bank.name + " shares its uuid " + l.bank.uuid.uuidString() + "; it gets a new one");
            l.bank.uuid = UUID();
        }
        uuids.insert(l.bank.uuid);
    }
    std::vector<std::string> taken = blockedNames_;
    std::vector<Loaded*> renamed;
    for (auto& l : banks) {
        const bool inPlace = !l.path || *l.path == DiskManager::bankPath(l.bank.name);
        const bool free = std::find(taken.begin(), taken.end(), l.bank.name) == taken.end();
        if (inPlace && free)
            taken.push_back(l.bank.name);
        else
            renamed.push_back(&l);
    }
    for (Loaded* l : renamed) {
        if (std::find(taken.begin(), taken.end(), l->bank.name) != taken.end()) {
            const std::string name = uniqueName(l->bank.name, taken);
            deboog("bank " + l->bank.name + " is named " + name + ": its name was taken");
            l->bank.name = name;
        }
        taken.push_back(l->bank.name);
    }

    std::size_t numbered = 0;
    banksLoaded.clear();
    for (const auto& l : banks) {
        if (l.bank.name != favoritesName && ++numbered > maxBanks) {
            deboog("bank " + l.bank.name + " is not loaded: bank numbers end at 255");
            continue;
        }
        banksLoaded.push_back(l.bank);
    }

    // No Favorites bank is made while an unreadable file holds its place.
    const PresetBank favorites = favoritesBank();
    // Kept even when its file cannot be written yet: the loaded banks stay usable read-only.
    if (!loaded(favorites.uuid) &&
        std::find(blockedNames_.begin(), blockedNames_.end(), favoritesName) == blockedNames_.end()) {
        storeBank(favorites);
        banksLoaded.push_back(favorites);
    }
    renumberBanks();

    // Banks read from another path than their name's move there once the new file reads back.
    for (const auto& l : banks) {
        if (!l.path || !loaded(l.bank.uuid)) continue;
        const std::string target = DiskManager::bankPath(loaded(l.bank.uuid)->name);
        if (*l.path == target) continue;
        const bool stillNeeded = std::any_of(banksLoaded.begin(), banksLoaded.end(), [&](const PresetBank& b) {
            return DiskManager::bankPath(b.name) == *l.path;
        });
        if (stillNeeded) continue;
        const auto files = disk_.readStoredFiles();
        const bool landed = files && std::any_of(files->begin(), files->end(), [&](const DiskManager::StoredFile& f) {
            return f.path == target && f.strict && f.bank->uuid == l.bank.uuid;
        });
        if (landed) removeStoredFile(*l.path);
    }
}

const PresetBank* PresetsManager::loaded(const UUID& uuid) const {
    for (const auto& b : banksLoaded)
        if (b.uuid == uuid) return &b;
    return nullptr;
}

PresetBank* PresetsManager::loadedFavorites() {
    for (auto& b : banksLoaded)
        if (b.name == favoritesName) return &b;
    return nullptr;
}

// Collections.

std::vector<PresetBank> PresetsManager::nonFavoriteBanks(const std::vector<PresetBank>& banks) const {
    std::vector<PresetBank> out;
    for (const auto& b : banks)
        if (b.name != favoritesName) out.push_back(b);
    return out;
}

std::vector<PresetBank> PresetsManager::banksInNumberOrder() const {
    auto banks = nonFavoriteBanks(banksLoaded);
    sortBanksByBankNumber(banks);
    return banks;
}

std::vector<InstrumentPreset> PresetsManager::allPresets() const {
    std::vector<InstrumentPreset> all;
    for (const auto& bank : banksInNumberOrder()) all.insert(all.end(), bank.presets.begin(), bank.presets.end());
    return all;
}

std::optional<InstrumentPreset> PresetsManager::preset(int atPosition) const {
    for (auto& p : allPresets())
        if (p.position == atPosition) return std::move(p);
    return std::nullopt;
}

std::shared_ptr<const PresetCollection> PresetsManager::allCollection() const {
    return std::make_shared<AutomaticPresetCollection>(allName, allPresets(), 0);
}

std::shared_ptr<const PresetCollection> PresetsManager::alphabeticalCollection() const {
    auto presets = allPresets();
    std::stable_sort(presets.begin(), presets.end(), [](const InstrumentPreset& a, const InstrumentPreset& b) {
        return lowercased(a.name) < lowercased(b.name);
    });
    return std::make_shared<AutomaticPresetCollection>(alphabeticalName, std::move(presets), 1);
}

PresetBank PresetsManager::favoritesBank() const {
    for (const auto& b : banksLoaded)
        if (b.name == favoritesName) return b;
    return PresetBank(std::nullopt, favoritesName);
}

std::vector<std::shared_ptr<const PresetCollection>> PresetsManager::presetCollections() const {
    return {allCollection(), alphabeticalCollection(), std::make_shared<PresetBank>(favoritesBank())};
}

std::vector<std::shared_ptr<const PresetCollection>> PresetsManager::fullList() const {
    auto rows = presetCollections();
    for (auto& row : ::presetCollections(banksInNumberOrder())) rows.push_back(std::move(row));
    return rows;
}

// Bookkeeping.

bool PresetsManager::storeBank(const PresetBank& bank) const {
    const std::string path = DiskManager::bankPath(bank.name);
    if (unreadablePaths_.count(path)) {
        deboog("not saving bank " + bank.name + ": " + path + " holds a file that could not be read");
        return false;
    }
    return disk_.saveBank(bank);
}

bool PresetsManager::removeStoredFile(const std::string& relativePath) const {
    if (unreadablePaths_.count(relativePath)) return false;
    return disk_.removeFile(relativePath);
}

bool PresetsManager::addBank(const PresetBank& bank, bool assignBankNumber) {
    for (auto& b : banksLoaded)
        if (b.uuid == bank.uuid) {
            b = bank;
            return true;
        }
    PresetBank copy = bank;
    if (assignBankNumber) {
        if (banksLoaded.size() >= maxBanks) {
            deboog("couldn't add bank " + bank.name + ": bank numbers end at 255");
            return false;
        }
        copy.midiBankChangeNumber = static_cast<std::uint8_t>(banksLoaded.size());
    }
    if (!storeBank(copy)) {
        deboog("couldn't add bank " + bank.name + ": its file could not be written");
        return false;
    }
    banksLoaded.push_back(std::move(copy));
    return true;
}

void PresetsManager::updateBankInMemory(const PresetBank& bank) {
    for (auto& b : banksLoaded)
        if (b.uuid == bank.uuid) {
            b = bank;
            return;
        }
    deboog("couldn't find bank " + bank.name + " " + bank.uuid.uuidString() + " in memory");
}

void PresetsManager::renumberBanks() {
    auto ordered = banksInNumberOrder();
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        if (i >= maxBanks) {
            deboog("bank " + ordered[i].name + " gets no number: bank numbers end at 255");
            continue;
        }
        ordered[i].midiBankChangeNumber = static_cast<std::uint8_t>(i);
        storeBank(ordered[i]);
        updateBankInMemory(ordered[i]);
    }
}

bool PresetsManager::commitBank(const PresetBank& bank) {
    // Memory changes only once the file is written, so no bank shows what was never stored.
    if (!loaded(bank.uuid) && banksLoaded.size() >= maxBanks) return addBank(bank, true);
    if (!storeBank(bank)) return false;
    if (!loaded(bank.uuid)) return addBank(bank, true);
    updateBankInMemory(bank);
    return true;
}

// Edits.

PresetBank PresetsManager::bank(const std::string& named) const {
    const auto ordered = banksInNumberOrder();
    for (const auto& b : ordered)
        if (b.name == named) return b;
    return makeBank(named, false);
}

PresetBank PresetsManager::makeBank(const std::string& named, bool withInitPreset) const {
    const std::string name = uniqueBankName(named);
    const std::size_t count = banksInNumberOrder().size();
    std::optional<std::uint8_t> number;
    if (count < maxBanks) number = static_cast<std::uint8_t>(count);
    PresetBank made(std::nullopt, name, {}, number);
    if (withInitPreset) made.presets.emplace_back(name + initPresetSuffix);
    return made;
}

std::set<std::string> PresetsManager::deletedIDs() const {
    std::set<std::string> ids;
    if (delegate && delegate->appSettings())
        ids = delegate->appSettings()->deletedPresetBankIDs;
    else
        ids = SettingsStore::deletedPresetBankIDs();
    // Compared in the upper-case form banks are written with.
    std::set<std::string> upper;
    for (auto id : ids) {
        for (auto& c : id)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        upper.insert(id);
    }
    return upper;
}

void PresetsManager::changeDeletedIDs(const std::vector<std::string>& add, const std::vector<std::string>& drop) {
    const auto apply = [&](AppSetting& settings) {
        for (const auto& id : add) settings.deletedPresetBankIDs.insert(id);
        for (const auto& id : drop) settings.deletedPresetBankIDs.erase(id);
    };
    if (delegate) {
        if (const auto settings = delegate->appSettings()) {
            apply(*settings);
            delegate->gatherAndSaveAppSettings();
        }
        return;
    }
    // No screen owns the settings (the plug-in without its view): keep the file itself current.
    AppSetting settings;
    if (SettingsStore::exists() && SettingsStore::load(settings) != SettingsStore::LoadResult::loaded) {
        deboog("could not record deleted banks: settings.json cannot be read");
        return;
    }
    apply(settings);
    std::string error;
    if (!SettingsStore::save(settings, &error)) deboog("error saving settings: " + error);
}

void PresetsManager::deleteBank(const PresetBank& doomed) {
    if (PresetBank* favorites = loadedFavorites())
        for (const auto& p : doomed.presets) favorites->removePreset(p);
    storeBank(favoritesBank());
    removeStoredFile(DiskManager::bankPath(doomed.name));
    changeDeletedIDs({doomed.uuid.uuidString()}, {});
    deboog("Deleting bank " + doomed.name + " " + doomed.uuid.uuidString());
    std::erase_if(banksLoaded, [&](const PresetBank& b) { return b.uuid == doomed.uuid; });
    renumberBanks();
}

void PresetsManager::deletePreset(const InstrumentPreset& preset) {
    const auto banks = banksLoaded;
    for (auto bank : banks) {
        if (!bank.removePreset(preset)) continue;
        storeBank(bank);
        updateBankInMemory(bank);
    }
}

bool PresetsManager::changePresetInBanks(const InstrumentPreset& preset, const std::string& what,
                                         const std::function<void(InstrumentPreset&)>& change,
                                         std::vector<std::string>* unwritten) {
    bool changed = false;
    const auto banks = banksLoaded;
    for (auto bank : banks) {
        if (bank.name == favoritesName) continue;
        InstrumentPreset* p = firstWithUid(bank, preset.uid);
        if (!p) continue;
        change(*p);
        if (!storeBank(bank)) {
            deboog("couldn't " + what + " preset " + preset.name + " in bank " + bank.name +
                   ": its file could not be written");
            if (unwritten) unwritten->push_back(bank.name);
            continue;
        }
        updateBankInMemory(bank);
        changed = true;
    }
    return changed;
}

std::optional<std::string> PresetsManager::renamePreset(const InstrumentPreset& preset, const std::string& to,
                                                        std::vector<std::string>* unwritten) {
    const std::string name = uniquePresetName(to, preset.uid);
    if (!changePresetInBanks(preset, "rename", [&](InstrumentPreset& p) { p.name = name; }, unwritten))
        return std::nullopt;
    return name;
}

bool PresetsManager::updatePreset(const InstrumentPreset& preset, const InstrumentPreset& with,
                                  std::vector<std::string>* unwritten) {
    return changePresetInBanks(preset, "update", [&](InstrumentPreset& p) { p = with; }, unwritten);
}

bool PresetsManager::toggleFavorite(const InstrumentPreset& preset) {
    const PresetBank* found = loaded(favoritesBank().uuid);
    if (!found) return false;
    PresetBank favorites = *found;
    const bool removed = favorites.removePreset(preset);
    if (!removed) favorites.presets.push_back(preset);
    storeBank(favorites);
    updateBankInMemory(favorites);
    return !removed;
}

std::optional<std::uint8_t> PresetsManager::programNumber(const InstrumentPreset& of) const {
    for (const auto& b : banksInNumberOrder())
        for (std::size_t i = 0; i < b.presets.size(); ++i)
            if (b.presets[i].uid == of.uid) {
                if (i > 255) return std::nullopt;
                return static_cast<std::uint8_t>(i);
            }
    return std::nullopt;
}

std::optional<std::uint8_t> PresetsManager::bankNumber(const InstrumentPreset& of) const {
    for (const auto& b : banksInNumberOrder())
        if (holds(b, of.uid)) return b.midiBankChangeNumber;
    return std::nullopt;
}

std::string PresetsManager::uniquePresetName(const std::string& name, const std::optional<std::string>& excludingUid) const {
    std::vector<std::string> names;
    for (const auto& p : allPresets())
        if (!excludingUid || p.uid != *excludingUid) names.push_back(p.name);
    return uniqueName(name, names);
}

std::string PresetsManager::uniqueBankName(const std::string& name, const std::optional<UUID>& excludingBank) const {
    std::vector<std::string> names = blockedNames_;
    for (const auto& row : fullList()) {
        const auto* b = dynamic_cast<const PresetBank*>(row.get());
        if (!excludingBank || !b || b->uuid != *excludingBank) names.push_back(row->name);
    }
    return uniqueName(name, names);
}

// Import.

std::optional<InstrumentPreset> PresetsManager::importPreset(const URL& from, const PresetBank& into) {
    std::optional<InstrumentPreset> preset;
    try {
        const auto parsed = nlohmann::json::parse(FileManager::defaultManager().contentsOfFile(from.path()));
        if (parsed.is_object()) preset = InstrumentPreset::fromDictionary(parsed, false);
    } catch (const std::exception&) {
    }
    if (!preset) {
        deboog("importPreset URL Data failed: " + urlText(from));
        return std::nullopt;
    }
    preset->uid = UUID().uuidString();
    preset->name = uniquePresetName(preset->name);
    PresetBank bank = into;
    if (!holds(bank, preset->uid)) bank.presets.push_back(*preset);
    if (!commitBank(bank)) return std::nullopt;
    return preset;
}

std::optional<PresetBank> PresetsManager::importBank(const URL& from) {
    std::optional<PresetBank> bank;
    try {
        bank = PresetBank::fromJSONData(FileManager::defaultManager().contentsOfFile(from.path()));
    } catch (const std::exception&) {
    }
    if (!bank) {
        deboog("importBank URL Data failed: " + urlText(from));
        return std::nullopt;
    }
    bank->name = uniqueBankName(bank->name);
    // A file shared twice, or a bank exported from here, must not replace a loaded bank.
    if (loaded(bank->uuid)) bank->uuid = UUID();
    for (auto& p : bank->presets) p.uid = UUID().uuidString();
    if (!addBank(*bank, true)) return std::nullopt;
    return *loaded(bank->uuid);
}

bool PresetsManager::restoreFactoryPresets() {
    const auto factory = factoryBanks();
    if (!factory) {
        deboog("can't restore the factory presets: the sound assets are missing");
        return false;
    }
    std::vector<std::string> ids;
    for (const auto& f : *factory) ids.push_back(f.uuid.uuidString());
    changeDeletedIDs({}, ids);
    for (const auto& f : *factory) {
        const PresetBank* found = loaded(f.uuid);
        if (!found) {
            PresetBank again = f;
            again.name = uniqueBankName(f.name);
            addBank(again, true);
            continue;
        }
        PresetBank bank = *found;
        for (std::size_t k = 0; k < f.presets.size(); ++k) {
            if (InstrumentPreset* p = firstWithUid(bank, f.presets[k].uid))
                *p = f.presets[k];
            else
                bank.presets.insert(bank.presets.begin() + static_cast<std::ptrdiff_t>(std::min(k, bank.presets.size())),
                                    f.presets[k]);
        }
        storeBank(bank);
        updateBankInMemory(bank);
    }
    renumberBanks();
    return true;
}
