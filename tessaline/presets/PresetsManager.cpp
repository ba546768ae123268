/*
 * Keeps the preset banks in memory and in one file each, in a container shared with other
 * programs. An edit copies a loaded bank, changes the copy and hands it to `storeBank` or
 * `addBank`; both go through `writeChange`, which merges the change into the file as it is now.
 * Memory then takes the merged result, so it can differ from what the caller passed. The container
 * lock is taken at several levels at once, for instance by `commitBank` and again by
 * `writeChange`, so it has to allow nesting. Presets are matched by uid and banks by uuid.
 */
#include "tessaline/presets/PresetsManager.hpp"

#include <algorithm>
#include <map>

#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/NSBundle.hpp"
#include "tessaline/audio/UniqueName.hpp"
#include "tessaline/presets/AutomaticPresetCollection.hpp"
#include "tessaline/presets/FileConstants.hpp"
#include "tessaline/presets/FilePersistence.hpp"
#include "tessaline/presets/PresetsLog.hpp"
#include "tessaline/presets/SettingsStore.hpp"

namespace {
// An unnumbered bank sorts as number 0.
int numberOf(const PresetBank& bank) { return bank.midiBankChangeNumber.value_or(0); }

bool holds(const PresetBank& bank, const std::string& uid) {
    return std::any_of(bank.presets.begin(), bank.presets.end(), [&](const auto& p) { return p.uid == uid; });
}

// The pointer leads into the bank's own vector and dies when presets are inserted or removed.
InstrumentPreset* firstWithUid(PresetBank& bank, const std::string& uid) {
    for (auto& p : bank.presets)
        if (p.uid == uid) return &p;
    return nullptr;
}

const InstrumentPreset* firstWithUid(const PresetBank& bank, const std::string& uid) {
    // The cast only reuses the search above, which writes nothing, and the result is const again.
    return firstWithUid(const_cast<PresetBank&>(bank), uid);
}

// Folds ASCII letters only; the bytes of other characters stay as they are, so accented capitals
// sort apart from their small letters.
std::string lowercased(const std::string& text) {
    std::string out = text;
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string urlText(const URL& url) { return "file://" + url.path(); }

// Compares the form that is saved, so a field that `json()` leaves out does not count as an edit.
bool samePreset(const InstrumentPreset& a, const InstrumentPreset& b) { return a.json() == b.json(); }

// Alike in all but the name and the number, which the loader gives again.
bool sameButName(const PresetBank& a, PresetBank b) {
    // `b` is a copy, so its name and number can be overwritten to take them out of the comparison.
    b.name = a.name;
    b.midiBankChangeNumber = a.midiBankChangeNumber;
    return a.json() == b.json();
}

std::vector<std::string> uidsOf(const PresetBank& bank) {
    std::vector<std::string> uids;
    for (const auto& p : bank.presets) uids.push_back(p.uid);
    return uids;
}

// This process's change of a bank, from what it last saw (`before`; none for a bank new here) to
// `after`, applied onto the bank as its file holds it now. Presets it removed go, presets it
// added come in after their neighbour, presets it edited are replaced where the file still holds
// them (one another program removed stays removed); its name, number and order of presets apply
// when it changed them. Everything else is the file's.
PresetBank mergedChange(const PresetBank* before, const PresetBank& after, PresetBank file) {
    // Without `before`, everything counts as changed here. With it, a name that only the file
    // changed survives: seen "A", now "A", file "B" stays "B".
    if (!before || after.name != before->name) file.name = after.name;
    if (!before || after.midiBankChangeNumber != before->midiBankChangeNumber)
        file.midiBankChangeNumber = after.midiBankChangeNumber;
    if (!before || after.canDelete != before->canDelete) file.canDelete = after.canDelete;
    // Only presets this process saw and then dropped are removed. One that is merely in the file
    // was added elsewhere and stays.
    if (before)
        for (const auto& p : before->presets)
            if (!holds(after, p.uid)) file.removePreset(p);
    // Presets appended here go after everything the file holds, the other program's too.
    std::size_t appended = after.presets.size();
    while (appended > 0 && !(before && holds(*before, after.presets[appended - 1].uid))) --appended;
    // `appended` is where the closing run of new presets starts. With before [a, b], after [a, x,
    // b, y] and file [a, z, b], it is 3: x goes in behind a, y goes to the end, and the file
    // becomes [a, x, z, b, y].
    for (std::size_t i = 0; i < after.presets.size(); ++i) {
        const InstrumentPreset& q = after.presets[i];
        const InstrumentPreset* seen = before ? firstWithUid(*before, q.uid) : nullptr;
        const bool known = seen != nullptr;
        if (InstrumentPreset* there = firstWithUid(file, q.uid)) {
            // A preset that was seen and not edited here keeps the file's version, so an edit made
            // by another program is not undone.
            if (!known || !samePreset(*seen, q)) *there = q;
            continue;
        }
        if (known) continue;  // removed from the file meanwhile
        // The front is the fallback for an inserted preset when none of its earlier neighbours is
        // in the file any more.
        auto at = i >= appended ? file.presets.end() : file.presets.begin();
        // Walks back from the preset to the nearest earlier one that the file still holds.
        // Neighbours inserted in earlier rounds count as well, so a run of new presets keeps its
        // order.
        for (std::size_t k = i; i < appended && k-- > 0;) {
            const auto found = std::find_if(file.presets.begin(), file.presets.end(),
                                            [&](const InstrumentPreset& p) { return p.uid == after.presets[k].uid; });
            if (found != file.presets.end()) {
                at = found + 1;
                break;
            }
        }
        // A preset new here takes its place in the bank as its position.
        const auto placed = file.presets.insert(at, q);
        // Only the inserted preset gets a position; those behind it keep the position they were
        // stored with.
        placed->position = placed - file.presets.begin();
    }
    // A move made here: its presets in its order, then the file's others as they were.
    if (before) {
        // Looks for a move among the presets on both sides only. Before [a, b, c] and after [c, x,
        // a] reduce to [a, c] and [c, a], which differ, so the order applies. Without this
        // reduction every add or removal would look like a move and override the file's order.
        std::vector<std::string> was = uidsOf(*before), now = uidsOf(after);
        std::erase_if(was, [&](const std::string& uid) { return !holds(after, uid); });
        std::vector<std::string> kept = now;
        std::erase_if(kept, [&](const std::string& uid) { return !holds(*before, uid); });
        if (was != kept) {
            std::vector<InstrumentPreset> ordered;
            // A uid that the file no longer holds is skipped, so a reorder does not bring back a
            // removed preset.
            for (const auto& uid : now)
                if (InstrumentPreset* p = firstWithUid(file, uid)) ordered.push_back(*p);
            for (const auto& p : file.presets)
                if (!holds(after, p.uid)) ordered.push_back(p);
            file.presets = std::move(ordered);
        }
    }
    return file;
}

// The lock is held for as long as the returned pointer lives, so callers must keep it in a local
// variable.
std::unique_ptr<FileLock> lockBanks() { return FilePersistence::lockSharedContainer(); }
}  // namespace

// The stable sort keeps banks with equal numbers in the order they came in.
void sortBanksByBankNumber(std::vector<PresetBank>& banks) {
    std::stable_sort(banks.begin(), banks.end(),
                     [](const PresetBank& a, const PresetBank& b) { return numberOf(a) < numberOf(b); });
}

// Each row holds its own copy of a bank, so a list already handed out does not follow later edits.
std::vector<std::shared_ptr<const PresetCollection>> presetCollections(const std::vector<PresetBank>& banks) {
    std::vector<std::shared_ptr<const PresetCollection>> out;
    for (const auto& bank : banks) out.push_back(std::make_shared<PresetBank>(bank));
    return out;
}

// Made on the first call, which therefore also does the loading; later calls share the same
// object.
std::shared_ptr<PresetsManager> PresetsManager::shared() {
    static const std::shared_ptr<PresetsManager> manager = std::make_shared<PresetsManager>();
    return manager;
}

PresetsManager::PresetsManager() { loadBanks(); }

// Loading.

std::optional<std::vector<PresetBank>> PresetsManager::factoryBanks() const {
    // A missing bundle gives no value at all, which differs from a bundle without banks:
    // `restoreFactoryPresets` reports the first case and stops.
    const auto bundle = NSBundle::bundleWithIdentifier(FileConstants::assetsBundleID);
    if (!bundle) return std::nullopt;
    std::vector<PresetBank> banks;
    for (const auto& path : bundle->pathsForResourcesOfType(PresetBank::fileSuffix, DiskManager::banksFolder)) {
        // A resource that cannot be read or decoded is left out, and the others still load.
        try {
            if (auto bank = PresetBank::fromJSONData(FileManager::defaultManager().contentsOfFile(path), path))
                banks.push_back(std::move(*bank));
        } catch (const std::exception&) {
        }
    }
    sortBanksByBankNumber(banks);
    return banks;
}

void PresetsManager::loadBanks() {
    // One start-up at a time: a second program sees the files the first one wrote.
    const auto lock = lockBanks();
    // While this is set, `writeChange` writes banks as they are in memory and moves no files.
    loading_ = true;
    // Clears the flag however the function is left, even by an exception; otherwise later saves
    // would skip merging.
    struct Loaded_ {
        bool& flag;
        ~Loaded_() { flag = false; }
    } loadedAtEnd{loading_};
    // Read before anything attaches as delegate, so deleted banks stay deleted.
    const std::set<std::string> deleted = deletedIDs();

    // A bank together with its origin, which later decides whether its file is in the right place
    // and whether the original text is to be kept.
    struct Loaded {
        PresetBank bank;
        std::optional<std::string> path;  // where it was read from; none for a factory bank
        bool lenient = false;
    };
    std::vector<Loaded> stored;
    if (const auto files = disk_.readStoredFiles())
        for (const auto& file : *files) {
            // An unreadable file is left untouched. Its path is barred from being written or
            // removed, and its bank name is blocked so that no other bank is given it.
            if (!file.bank) {
                deboog("left " + file.path + " as it is: no bank can be read from it (" + file.error + ")");
                unreadablePaths_.insert(file.path);
                const std::string folder = std::string(DiskManager::banksFolder) + "/";
                const std::string suffix = std::string(".") + PresetBank::fileSuffix;
                const std::string& p = file.path;
                std::string shownName = p.substr(p.rfind('/') + 1);
                // Only a file directly in the banks folder and with the bank suffix stands for a
                // name. The length test comes first so that the cut-out below cannot have a
                // negative length.
                if (p.size() >= folder.size() + suffix.size() && p.find('/', folder.size()) == std::string::npos &&
                    p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0)
                    if (auto name = DiskManager::nameOfStem(
                            p.substr(folder.size(), p.size() - folder.size() - suffix.size()))) {
                        blockedNames_.push_back(*name);
                        shownName = *name;
                    }
                // Without a full path the relative one is reported.
                std::string where = p;
                try {
                    where = FilePersistence::path(p, FilePersistence::Directory::sharedContainer);
                } catch (const std::exception&) {
                }
                unreadableBanks_.push_back({shownName, where});
                continue;
            }
            if (!file.strict) deboog("read " + file.path + " leniently (" + file.error + ")");
            Loaded here{*file.bank, file.path, !file.strict};
            // A twin has the same uuid and the same content apart from name and number. Two files
            // with one uuid but different presets are no twins: both are kept, and one gets a new
            // uuid further down.
            const auto twin = std::find_if(stored.begin(), stored.end(), [&](const Loaded& l) {
                return l.bank.uuid == here.bank.uuid && sameButName(l.bank, here.bank);
            });
            if (twin == stored.end()) {
                stored.push_back(std::move(here));
                continue;
            }
            // One bank in two files: what a stop left of a move. The newer file is the one meant.
            const auto newer = [](const Loaded& l) {
                // Compares by time first; on a tie the file that lies under its own bank's name
                // wins. An unknown time counts as 0.
                const auto time = FilePersistence::modificationTime(*l.path, FilePersistence::Directory::sharedContainer);
                return std::make_pair(time.value_or(0), *l.path == DiskManager::bankPath(l.bank.name));
            };
            // After the swap `here` is the older file, and the one to keep sits in `stored`.
            if (newer(here) > newer(*twin)) std::swap(here, *twin);
            deboog("removed " + *here.path + ": it held the bank of " + *twin->path + " again");
            // The original of a leniently read file must be set aside before the next line removes
            // it.
            if (here.lenient) disk_.keepOriginal(*here.path);
            removeStoredFile(*here.path);
        }

    // Stored banks by number, an unnumbered one between 0 and 1.
    std::stable_sort(stored.begin(), stored.end(), [](const Loaded& a, const Loaded& b) {
        // Doubling leaves room in between: number 0 gives 0, no number gives 1, number 1 gives 2,
        // number 2 gives 4.
        const auto key = [](const Loaded& l) {
            return l.bank.midiBankChangeNumber ? 2 * int(*l.bank.midiBankChangeNumber) : 1;
        };
        return key(a) < key(b);
    });

    std::vector<Loaded> banks = stored;
    if (const auto factory = factoryBanks())
        for (const auto& f : *factory) {
            // A stored bank wins over the factory's by uuid or by name, so edits to a factory bank
            // survive a restart.
            const bool known = std::any_of(stored.begin(), stored.end(), [&](const Loaded& s) {
                return s.bank.uuid == f.uuid || s.bank.name == f.name;
            });
            if (!known) banks.push_back({f, std::nullopt, false});
        }
    // Holds for stored and factory banks alike: a recorded deletion keeps a bank out even when its
    // file is still there.
    std::erase_if(banks, [&](const Loaded& l) { return deleted.count(l.bank.uuid.uuidString()) != 0; });

    // One bank per uuid and per file: a later bank with a taken uuid gets a fresh one; names are
    // given first to banks already stored under their own name.
    std::set<UUID> uuids;
    // The list runs by number with the factory's additions last, so the earliest bank keeps the
    // uuid.
    for (auto& l : banks) {
        if (uuids.count(l.bank.uuid)) {
            deboog("bank " + l.bank.name + " shares its uuid " + l.bank.uuid.uuidString() + "; it gets a new one");
            l.bank.uuid = UUID();
        }
        uuids.insert(l.bank.uuid);
    }
    std::vector<std::string> taken = blockedNames_;
    // These pointers lead into `banks`, which must not grow or shrink until the renaming below is
    // done.
    std::vector<Loaded*> renamed;
    // The first pass gives names to banks that are in place. If one file named Y and one named X
    // both hold a bank "Y", the first keeps "Y" and the other waits for the second pass, even when
    // it comes earlier in the list.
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
        // Each name given out counts as taken for the banks still waiting.
        taken.push_back(l->bank.name);
    }

    std::size_t numbered = 0;
    banksLoaded.clear();
    for (const auto& l : banks) {
        // The name test comes first, so Favorites does not use up one of the countable places.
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
        // `storeBank` replaces loaded banks but never adds one, so the push below is what brings
        // Favorites into memory.
        storeBank(favorites);
        banksLoaded.push_back(favorites);
    }
    // Besides numbering, this writes each numbered bank to the path of its current name. That
    // creates the files of factory banks and the new files which the loop below looks for.
    renumberBanks();

    // Banks read from another path than their name's move there once the new file reads back.
    for (const auto& l : banks) {
        // Factory banks have no old file, and a bank left out at the limit keeps the one it has.
        if (!l.path || !loaded(l.bank.uuid)) continue;
        const std::string target = DiskManager::bankPath(loaded(l.bank.uuid)->name);
        if (*l.path == target) continue;
        // Another bank may now live at the old path, for example after two banks changed names.
        // The file there is then that bank's and must stay.
        const bool stillNeeded = std::any_of(banksLoaded.begin(), banksLoaded.end(), [&](const PresetBank& b) {
            return DiskManager::bankPath(b.name) == *l.path;
        });
        if (stillNeeded) continue;
        const auto files = disk_.readStoredFiles();
        // The old file goes only when the new one reads back strictly and with the same uuid.
        // Otherwise both stay, and the next start sorts them out.
        const bool landed = files && std::any_of(files->begin(), files->end(), [&](const DiskManager::StoredFile& f) {
            return f.path == target && f.strict && f.bank->uuid == l.bank.uuid;
        });
        if (!landed) continue;
        if (l.lenient && disk_.keepOriginal(*l.path))
            deboog("kept " + *l.path + " as it was in " + *l.path + DiskManager::originalSuffix);
        removeStoredFile(*l.path);
    }
}

// The pointer leads into `banksLoaded`, so adding or erasing a bank ends its validity. Favorites
// is found here too.
const PresetBank* PresetsManager::loaded(const UUID& uuid) const {
    for (const auto& b : banksLoaded)
        if (b.uuid == uuid) return &b;
    return nullptr;
}


// Collections.

std::vector<PresetBank> PresetsManager::nonFavoriteBanks(const std::vector<PresetBank>& banks) const {
    std::vector<PresetBank> out;
    for (const auto& b : banks)
        if (b.name != favoritesName) out.push_back(b);
    return out;
}

// Returns copies, so callers may store or erase banks while walking the result.
std::vector<PresetBank> PresetsManager::banksInNumberOrder() const {
    auto banks = nonFavoriteBanks(banksLoaded);
    sortBanksByBankNumber(banks);
    return banks;
}

// A preset held by two banks appears twice. Favorites is left out, since it holds copies.
std::vector<InstrumentPreset> PresetsManager::allPresets() const {
    std::vector<InstrumentPreset> all;
    for (const auto& bank : banksInNumberOrder()) all.insert(all.end(), bank.presets.begin(), bank.presets.end());
    return all;
}

// Matches the stored position and not the index in the list. When several banks use the same
// position, the bank with the lowest number wins.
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
    // Capitals make no difference, and presets with equal names stay in bank order.
    std::stable_sort(presets.begin(), presets.end(), [](const InstrumentPreset& a, const InstrumentPreset& b) {
        return lowercased(a.name) < lowercased(b.name);
    });
    return std::make_shared<AutomaticPresetCollection>(alphabeticalName, std::move(presets), 1);
}

// Without a loaded Favorites bank this gives a new one that is neither stored nor in memory.
// Callers that need the real one therefore look up its uuid with `loaded`.
PresetBank PresetsManager::favoritesBank() const {
    for (const auto& b : banksLoaded)
        if (b.name == favoritesName) return b;
    return PresetBank(std::nullopt, favoritesName);
}

std::vector<std::shared_ptr<const PresetCollection>> PresetsManager::presetCollections() const {
    return {allCollection(), alphabeticalCollection(), std::make_shared<PresetBank>(favoritesBank())};
}

std::vector<std::shared_ptr<const PresetCollection>> PresetsManager::fullList() const {
    // The automatic lists and Favorites come first. The call below needs its `::`, because the
    // member of the same name hides the free function.
    auto rows = presetCollections();
    for (auto& row : ::presetCollections(banksInNumberOrder())) rows.push_back(std::move(row));
    return rows;
}

// Bookkeeping.

std::optional<PresetBank> PresetsManager::writeChange(const PresetBank& bank) {
    // Cleared on entry, so after a call the text belongs to that call and not to an earlier
    // failure.
    storeError_.clear();
    // Checked before the lock and before any file is touched, so a refused bank changes nothing.
    if (const auto over = bank.oversizedText()) {
        storeError_ = "In the bank \"" + bank.name + "\", " + *over + ".";
        deboog("not saving bank " + bank.name + ": " + *over);
        return std::nullopt;
    }
    const auto lock = lockBanks();
    // What this process last saw of the bank; the merge compares against it to tell an edit made
    // here from one made elsewhere.
    const PresetBank* before = loaded(bank.uuid);
    // After a rename the file still lies under the former name, so both paths are given to the
    // search.
    std::vector<std::string> likely{DiskManager::bankPath(bank.name)};
    if (before) likely.push_back(DiskManager::bankPath(before->name));
    const auto file = disk_.findStored(bank.uuid, likely);
    // No file alone is no refusal, since a new bank has none either. Only a recorded deletion is,
    // and the bank then leaves memory too. The record is read from the file because settings in
    // memory may lag behind another program.
    if (!file && deletedIDs(true).count(bank.uuid.uuidString())) {
        storeError_ = "The bank \"" + bank.name + "\" was deleted by another program.";
        deboog("not saving bank " + bank.name + ": it was deleted");
        std::erase_if(banksLoaded, [&](const PresetBank& b) { return b.uuid == bank.uuid; });
        return std::nullopt;
    }
    // While loading, memory is what the files held a moment ago under this same lock, corrected
    // by the loader: it is written as it is.
    PresetBank result = file && !loading_ ? mergedChange(before, bank, *file->bank) : bank;

    // Run twice, before and after a new name is chosen, since merging or renaming can lead to the
    // path of an unreadable file.
    const auto unreadableAt = [&](const std::string& name) {
        const std::string path = DiskManager::bankPath(name);
        if (!unreadablePaths_.count(path)) return false;
        storeError_ = "The file \"" + path + "\" holds a bank that could not be read; it is left as it is.";
        deboog("not saving bank " + name + ": " + path + " holds a file that could not be read");
        return true;
    };
    if (unreadableAt(result.name)) return std::nullopt;
    // A name another program took meanwhile (a bank of a uuid not loaded here) gets a unique one.
    const auto occupant = [&](const std::string& path) -> std::optional<UUID> {
        // The bank's own file does not count as an occupant.
        if ((file && file->path == path) || !FilePersistence::fileExists(path, FilePersistence::Directory::sharedContainer))
            return std::nullopt;
        const auto there = disk_.readStoredFile(path);
        // A file without a readable bank gets a fresh uuid, which no loaded bank has, so it counts
        // as a stranger's.
        if (!there.bank) return UUID();
        return there.bank->uuid;
    };
    // Only a stranger's file forces another name. An occupant whose uuid is loaded here does not.
    if (const auto other = occupant(DiskManager::bankPath(result.name)); other && !loaded(*other)) {
        std::vector<std::string> taken = blockedNames_;
        for (const auto& b : banksLoaded)
            if (b.uuid != bank.uuid) taken.push_back(b.name);
        std::string name = result.name;
        // Every rejected name joins `taken`, so each round yields a different one: if "X" and "X
        // 1" are both in use, the loop goes on to the next number.
        while (occupant(DiskManager::bankPath(name)).has_value() ||
               std::find(taken.begin(), taken.end(), name) != taken.end()) {
            taken.push_back(name);
            name = uniqueName(result.name, taken);
        }
        deboog("bank " + result.name + " is named " + name + ": another program took its name");
        result.name = name;
    }
    const std::string target = DiskManager::bankPath(result.name);
    if (unreadableAt(result.name)) return std::nullopt;
    // During loading `loadBanks` replaces the move with a write to the new path and a later
    // removal.
    const bool moves = file && file->path != target && !loading_;
    // Sets the original aside before the save overwrites it. When loading writes to another path,
    // the old file is not touched here, and `loadBanks` keeps its original before removing it.
    if (file && !file->strict && (moves || file->path == target) && disk_.keepOriginal(file->path))
        deboog("kept " + file->path + " as it was in " + file->path + DiskManager::originalSuffix +
               ": it is rewritten in the form this program writes");
    // A bank that changes its name is written where it is, then renamed in one step, so a stop
    // at any moment leaves it in one file. The loader writes at the new path and removes the old
    // file once that reads back; it takes two files of one bank for one.
    if (!disk_.saveBank(result, &storeError_, moves ? file->path : target)) return std::nullopt;
    // A failed move does not fail the save: the old path already holds the new content. The next
    // start sees that path and name differ and tries again.
    if (moves && !disk_.moveFile(file->path, target))
        deboog("bank " + result.name + " stays in " + file->path + " until the next start");
    // Callers must go on with this value, because merging may have changed its name, number or
    // presets.
    return result;
}

bool PresetsManager::storeBank(const PresetBank& given) {
    // The argument may be a loaded bank. `writeChange` can erase from `banksLoaded`, which would
    // leave the reference dangling.
    const PresetBank bank = given;
    const auto stored = writeChange(bank);
    if (!stored) return false;
    // Reached only after a successful write. A bank that is not loaded is written but not added to
    // memory.
    for (auto& b : banksLoaded)
        if (b.uuid == stored->uuid) b = *stored;
    return true;
}

bool PresetsManager::removeStoredFile(const std::string& relativePath) const {
    // A file that could not be read may still hold presets, so it is never removed.
    if (unreadablePaths_.count(relativePath)) return false;
    return disk_.removeFile(relativePath);
}

bool PresetsManager::addBank(const PresetBank& bank, bool assignBankNumber) {
    // A uuid that is already loaded is replaced in memory only; no file is written on this path.
    for (auto& b : banksLoaded)
        if (b.uuid == bank.uuid) {
            b = bank;
            return true;
        }
    PresetBank copy = bank;
    if (assignBankNumber) {
        if (banksLoaded.size() >= maxBanks) {
            storeError_ = "There are already " + std::to_string(maxBanks) + " banks: delete one to make room.";
            deboog("couldn't add bank " + bank.name + ": bank numbers end at 255");
            return false;
        }
        copy.midiBankChangeNumber = static_cast<std::uint8_t>(banksLoaded.size());
    }
    const auto stored = writeChange(copy);
    if (!stored) {
        deboog("couldn't add bank " + bank.name + ": its file could not be written");
        return false;
    }
    // Takes the stored bank and not `copy`, since its name may have changed to get past another
    // file.
    banksLoaded.push_back(*stored);
    return true;
}

// Changes memory without touching a file, for callers that want to keep an edit although it could
// not be written.
void PresetsManager::updateBankInMemory(const PresetBank& bank) {
    for (auto& b : banksLoaded)
        if (b.uuid == bank.uuid) {
            b = bank;
            return;
        }
    deboog("couldn't find bank " + bank.name + " " + bank.uuid.uuidString() + " in memory");
}

// Gives the banks the numbers 0, 1, 2 and so on in their present order, so 0, 1, 3 becomes 0, 1,
// 2. Favorites takes no part.
void PresetsManager::renumberBanks() {
    const auto lock = lockBanks();
    auto ordered = banksInNumberOrder();
    // Works on copies, as each `storeBank` changes `banksLoaded`. A bank that turns out to be
    // deleted by another program leaves memory there, which is why the fallback asks `loaded`
    // first.
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        if (i >= maxBanks) {
            deboog("bank " + ordered[i].name + " gets no number: bank numbers end at 255");
            continue;
        }
        ordered[i].midiBankChangeNumber = static_cast<std::uint8_t>(i);
        // Memory keeps the number even when the file cannot take it.
        if (!storeBank(ordered[i]) && loaded(ordered[i].uuid)) updateBankInMemory(ordered[i]);
    }
}

bool PresetsManager::commitBank(const PresetBank& given, bool intoNamesake) {
    const auto lock = lockBanks();
    PresetBank bank = given;
    // A bank just made here may have got a namesake from another program. Its presets then join
    // that bank, so two programs saving into "User Bank" end up with one bank.
    if (intoNamesake && !loaded(bank.uuid)) {
        reloadFromContainer();
        for (const auto& b : banksInNumberOrder())
            if (b.name == bank.name) {
                PresetBank joined = b;
                for (const auto& p : bank.presets)
                    if (!holds(joined, p.uid)) joined.presets.push_back(p);
                // The bank now has the uuid of the loaded namesake, so it takes the `storeBank`
                // path below and is not added again.
                bank = std::move(joined);
                break;
            }
    }
    // Memory changes only once the file is written, so no bank shows what was never stored.
    if (!loaded(bank.uuid)) return addBank(bank, true);
    return storeBank(bank);
}

const PresetBank* PresetsManager::bankHolding(const std::string& uid) const {
    // The loop runs over copies, so the pointer to return has to be fetched from memory. Favorites
    // comes last, as its copy may be older than the bank's record.
    for (const auto& b : banksInNumberOrder())
        if (holds(b, uid)) return loaded(b.uuid);
    const PresetBank* favorites = loaded(favoritesBank().uuid);
    return favorites && holds(*favorites, uid) ? favorites : nullptr;
}

// Brings memory up to what the files hold. Pointers from `loaded` taken before this call are no
// longer valid.
void PresetsManager::reloadFromContainer() {
    const auto lock = lockBanks();
    const auto files = disk_.readStoredFiles();
    // When the files cannot be listed, memory stays as it is and is not emptied.
    if (!files) return;
    const auto deleted = deletedIDs(true);
    std::set<UUID> seen;
    for (const auto& file : *files) {
        // Skips unreadable files, and of two files with one uuid only the first counts.
        if (!file.bank || seen.count(file.bank->uuid)) continue;
        seen.insert(file.bank->uuid);
        bool found = false;
        for (auto& b : banksLoaded)
            if (b.uuid == file.bank->uuid) {
                b = *file.bank;
                found = true;
            }
        // A leftover file of a deleted bank does not bring the bank back.
        if (!found && !deleted.count(file.bank->uuid.uuidString())) banksLoaded.push_back(*file.bank);
    }
    // Banks another program deleted; one only this program holds (its file not written yet) stays.
    std::erase_if(banksLoaded, [&](const PresetBank& b) { return !seen.count(b.uuid) && deleted.count(b.uuid.uuidString()); });
}

std::optional<InstrumentPreset> PresetsManager::storedCurrentPreset(const AppSetting& settings) const {
    // Settings without a uid identify the preset by its position only.
    if (settings.currentPresetUID.empty()) return preset(static_cast<int>(settings.currentPresetIndex));
    // One uid may sit in several banks, so the recorded bank is searched first. If it is gone or
    // no longer holds the preset, the search below takes the first bank that does.
    if (const auto uuid = UUID::fromString(settings.currentBankUUID))
        if (const PresetBank* b = loaded(*uuid))
            for (const auto& p : b->presets)
                if (p.uid == settings.currentPresetUID) return p;
    if (const PresetBank* b = bankHolding(settings.currentPresetUID))
        for (const auto& p : b->presets)
            if (p.uid == settings.currentPresetUID) return p;
    return std::nullopt;
}

void PresetsManager::noteCurrentPreset(AppSetting& settings, const std::optional<InstrumentPreset>& preset) const {
    const PresetBank* b = preset ? bankHolding(preset->uid) : nullptr;
    settings.currentPresetUID = preset ? preset->uid : "";
    settings.currentBankUUID = b ? b->uuid.uuidString() : "";
    // Older programs find it by its position, as stored.
    settings.currentPresetIndex = preset ? preset->position : 0;
    // The position comes from the bank's record, because the preset passed in may be an older
    // copy. The value set above remains when no bank holds it.
    if (b)
        for (const auto& p : b->presets)
            if (p.uid == preset->uid) {
                settings.currentPresetIndex = p.position;
                break;
            }
}

// Edits.

PresetBank PresetsManager::bank(const std::string& named) {
    // Another program may have made it since this one last looked.
    reloadFromContainer();
    for (const auto& b : banksInNumberOrder())
        if (b.name == named) return b;
    // An unknown name gives a bank that exists only for the caller until it is passed to
    // `commitBank`.
    return makeBank(named, false);
}

PresetBank PresetsManager::makeBank(const std::string& named, bool withInitPreset) const {
    // The result may be named otherwise than asked, since names of automatic lists and unreadable
    // files count as taken too.
    const std::string name = uniqueBankName(named);
    const std::size_t count = banksInNumberOrder().size();
    std::optional<std::uint8_t> number;
    // At the limit the bank is made without a number, which the cast could not hold.
    if (count < maxBanks) number = static_cast<std::uint8_t>(count);
    PresetBank made(std::nullopt, name, {}, number);
    if (withInitPreset) made.presets.emplace_back(name + initPresetSuffix);
    return made;
}

namespace {
// Compared in the upper-case form banks are written with.
std::set<std::string> upperCased(const std::set<std::string>& ids) {
    std::set<std::string> upper;
    // Copies each id, because the elements of a set cannot be changed in place.
    for (auto id : ids) {
        for (auto& c : id)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        upper.insert(id);
    }
    return upper;
}
}  // namespace

std::set<std::string> PresetsManager::deletedIDs(bool fileOnly) const {
    // The file is what both programs agree on: every deletion is recorded there first.
    if (fileOnly || !delegate || !delegate->appSettings()) return upperCased(SettingsStore::deletedPresetBankIDs());
    // The settings in memory are folded to upper case as well, so both sources compare with
    // `uuidString()`.
    return upperCased(delegate->appSettings()->deletedPresetBankIDs);
}

void PresetsManager::changeDeletedIDs(const std::vector<std::string>& add, const std::vector<std::string>& drop) {
    // The file first, under the lock, so the other program's deletions stay beside these.
    std::string error;
    // A failure is only logged; the settings in memory still take the change below.
    if (!SettingsStore::changeDeletedPresetBankIDs(add, drop, &error))
        deboog("could not record deleted banks: " + error);
    // Without a delegate, as during construction, the file is the only record.
    if (!delegate) return;
    if (const auto settings = delegate->appSettings()) {
        for (const auto& id : add) settings->deletedPresetBankIDs.insert(id);
        for (const auto& id : drop) settings->deletedPresetBankIDs.erase(id);
        delegate->gatherAndSaveAppSettings();
    }
}

void PresetsManager::deleteBank(const PresetBank& given) {
    const PresetBank doomed = given;  // may be a loaded bank, which this changes
    const auto lock = lockBanks();
    // The presets of the bank leave Favorites with it. The change is made on a copy, so memory
    // shows it only once it is stored.
    if (const PresetBank* loadedOnes = loaded(favoritesBank().uuid)) {
        PresetBank favorites = *loadedOnes;
        for (const auto& p : doomed.presets) favorites.removePreset(p);
        storeBank(favorites);
    } else {
        storeBank(favoritesBank());
    }
    // The loaded bank's name is preferred, as the one passed in may be an older copy.
    const PresetBank* own = loaded(doomed.uuid);
    const std::string name = own ? own->name : doomed.name;
    // Wherever its file is now: the other program may have renamed it.
    const auto file = disk_.findStored(doomed.uuid, {DiskManager::bankPath(name), DiskManager::bankPath(doomed.name)});
    removeStoredFile(file ? file->path : DiskManager::bankPath(doomed.name));
    // Without this record a deleted factory bank would return at the next start, because
    // `loadBanks` adds every factory bank that is neither stored nor recorded.
    changeDeletedIDs({doomed.uuid.uuidString()}, {});
    deboog("Deleting bank " + doomed.name + " " + doomed.uuid.uuidString());
    std::erase_if(banksLoaded, [&](const PresetBank& b) { return b.uuid == doomed.uuid; });
    // Closes the gap that the deleted bank leaves in the numbers.
    renumberBanks();
}

void PresetsManager::deletePreset(const InstrumentPreset& given) {
    const InstrumentPreset preset = given;  // may be a loaded preset, which this changes
    // Walks a copy, since `storeBank` rewrites the loaded banks. Favorites is included, so the
    // mark goes together with the preset.
    const auto banks = banksLoaded;
    for (auto bank : banks) {
        if (!bank.removePreset(preset)) continue;
        storeBank(bank);
    }
}

// Applies one change to every bank that holds the preset and stores each on its own. One failed
// file does not stop the others. The result is true when at least one stored bank still holds the
// preset afterwards.
bool PresetsManager::changePresetInBanks(const InstrumentPreset& given, const std::string& what,
                                         const std::function<void(InstrumentPreset&)>& change,
                                         std::vector<std::string>* unwritten) {
    const InstrumentPreset preset = given;
    bool changed = false;
    const auto banks = banksLoaded;
    for (auto bank : banks) {
        // Favorites keeps the preset as it was when it was marked.
        if (bank.name == favoritesName) continue;
        // Points into the local copy, so a failed save leaves the loaded bank unchanged.
        InstrumentPreset* p = firstWithUid(bank, preset.uid);
        if (!p) continue;
        change(*p);
        if (!storeBank(bank)) {
            deboog("couldn't " + what + " preset " + preset.name + " in bank " + bank.name +
                   ": its file could not be written");
            if (unwritten) unwritten->push_back(bank.name);
            continue;
        }
        // Another program may have removed it meanwhile: then it stays removed.
        const PresetBank* stored = loaded(bank.uuid);
        // Asks for the uid after the change, because an update may replace the whole record, uid
        // included.
        changed = changed || (stored && holds(*stored, p->uid));
    }
    return changed;
}

std::optional<std::string> PresetsManager::renamePreset(const InstrumentPreset& preset, const std::string& to,
                                                        std::vector<std::string>* unwritten) {
    // The preset's own uid is left out of the comparison; otherwise renaming it to its present
    // name would add a number.
    const std::string name = uniquePresetName(to, preset.uid);
    if (!changePresetInBanks(preset, "rename", [&](InstrumentPreset& p) { p.name = name; }, unwritten))
        return std::nullopt;
    // May differ from `to`, so callers should show this name.
    return name;
}

bool PresetsManager::updatePreset(const InstrumentPreset& preset, const InstrumentPreset& with,
                                  std::vector<std::string>* unwritten) {
    // Copies the replacement, which could be a reference to a loaded preset that the first save
    // overwrites.
    return changePresetInBanks(preset, "update", [replacement = with](InstrumentPreset& p) { p = replacement; }, unwritten);
}

bool PresetsManager::toggleFavorite(const InstrumentPreset& given) {
    const InstrumentPreset preset = given;
    const PresetBank* found = loaded(favoritesBank().uuid);
    // Nothing can be marked without a loaded Favorites bank, for example while an unreadable file
    // holds its place.
    if (!found) return false;
    PresetBank favorites = *found;
    const bool removed = favorites.removePreset(preset);
    if (!removed) favorites.presets.push_back(preset);
    // The mark stays in memory for this run even when the file cannot take it, unlike edits made
    // through `commitBank`.
    if (!storeBank(favorites)) updateBankInMemory(favorites);
    // Returns the new state: true when the preset is now a favourite.
    return !removed;
}

// The number is the index in the first bank that holds the preset, not a number stored in the
// preset. Index 255 is the last that counts; beyond it there is none, and later banks are not
// tried.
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
    // Takes the same first bank as `programNumber`, so the two numbers belong together.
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
    // Names of unreadable files are included, since a bank of that name could not be stored.
    std::vector<std::string> names = blockedNames_;
    for (const auto& row : fullList()) {
        // Automatic lists are no `PresetBank`, so their names always count as taken; only a real
        // bank can be the excluded one.
        const auto* b = dynamic_cast<const PresetBank*>(row.get());
        if (!excludingBank || !b || b->uuid != *excludingBank) names.push_back(row->name);
    }
    return uniqueName(name, names);
}

// Import.

std::optional<InstrumentPreset> PresetsManager::importPreset(const URL& from, const PresetBank& into) {
    std::optional<InstrumentPreset> preset;
    try {
        // The size limit applies while reading, before any parsing. An error in reading, parsing
        // or decoding leaves `preset` empty and is reported below.
        const auto parsed = nlohmann::json::parse(FilePersistence::readBounded(from.path(), PresetBank::maxFileBytes));
        if (parsed.is_object()) preset = InstrumentPreset::fromDictionary(parsed, false);
    } catch (const std::exception&) {
    }
    // Wraps the preset in a bank of its own to use the same length check as whole banks.
    if (preset)
        if (const auto over = PresetBank(std::nullopt, "", {*preset}).oversizedText()) {
            deboog("importPreset refused " + urlText(from) + ": " + *over);
            preset.reset();
        }
    if (!preset) {
        deboog("importPreset URL Data failed: " + urlText(from));
        return std::nullopt;
    }
    // The new uid makes each import a preset of its own, so importing one file twice gives two
    // that are edited separately.
    preset->uid = UUID().uuidString();
    preset->name = uniquePresetName(preset->name);
    PresetBank bank = into;
    if (!holds(bank, preset->uid)) bank.presets.push_back(*preset);
    // `into` may be a bank that was made but not yet stored; it then joins a loaded bank of the
    // same name, if there is one.
    if (!commitBank(bank, true)) return std::nullopt;
    return preset;
}

std::optional<PresetBank> PresetsManager::importBank(const URL& from) {
    std::optional<PresetBank> bank;
    try {
        bank = PresetBank::fromJSONData(FilePersistence::readBounded(from.path(), PresetBank::maxFileBytes), from.path());
    } catch (const std::exception&) {
    }
    if (bank)
        if (const auto over = bank->oversizedText()) {
            deboog("importBank refused " + urlText(from) + ": " + *over);
            bank.reset();
        }
    if (!bank) {
        deboog("importBank URL Data failed: " + urlText(from));
        return std::nullopt;
    }
    bank->name = uniqueBankName(bank->name);
    // A file shared twice, or a bank exported from here, must not replace a loaded bank.
    if (loaded(bank->uuid)) bank->uuid = UUID();
    // Presets exported from here would share uids with the loaded ones, and an edit by uid would
    // then change both.
    for (auto& p : bank->presets) p.uid = UUID().uuidString();
    if (!addBank(*bank, true)) return std::nullopt;
    // Read back from memory, because storing may have given the bank another name.
    return *loaded(bank->uuid);
}

bool PresetsManager::restoreFactoryPresets() {
    const auto lock = lockBanks();
    const auto factory = factoryBanks();
    if (!factory) {
        deboog("can't restore the factory presets: the sound assets are missing");
        return false;
    }
    std::vector<std::string> ids;
    for (const auto& f : *factory) ids.push_back(f.uuid.uuidString());
    // Must come before the banks are stored: `writeChange` refuses a bank that has no file while
    // its uuid is recorded as deleted.
    changeDeletedIDs({}, ids);
    for (const auto& f : *factory) {
        const PresetBank* found = loaded(f.uuid);
        if (!found) {
            PresetBank again = f;
            // The factory name may have gone to another bank in the meantime.
            again.name = uniqueBankName(f.name);
            addBank(again, true);
            continue;
        }
        PresetBank bank = *found;
        // Presets with a factory uid are set back, missing ones return at their factory index, and
        // all others stay. With [u] in the bank and [a, b] from the factory, the steps give [a, u]
        // and then [a, b, u]. The index is capped at the end of a shorter bank.
        for (std::size_t k = 0; k < f.presets.size(); ++k) {
            if (InstrumentPreset* p = firstWithUid(bank, f.presets[k].uid))
                *p = f.presets[k];
            else
                bank.presets.insert(bank.presets.begin() + static_cast<std::ptrdiff_t>(std::min(k, bank.presets.size())),
                                    f.presets[k]);
        }
        storeBank(bank);
    }
    // Banks that came back were appended with a provisional number; this puts all numbers in
    // sequence again.
    renumberBanks();
    return true;
}
