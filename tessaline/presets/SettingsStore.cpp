/*
 * Keeps the settings record in one file that several processes write, merging on save instead of
 * overwriting. A load parses the file into the caller's record and remembers that record's JSON as
 * the base for the path. A save compares the caller's record with the base to learn what this
 * process changed, lays those changes over what the file holds now, writes the result and makes
 * the caller's record the new base. The functions for deleted bank ids work on the file directly
 * and leave the base alone, which the merge in a later save allows for.
 */
#include "tessaline/presets/SettingsStore.hpp"

#include <map>
#include <mutex>

#include "platform/foundation/NSError.hpp"
#include "tessaline/presets/FilePersistence.hpp"
#include "tessaline/presets/PresetBank.hpp"

namespace {
using Directory = FilePersistence::Directory;
using ordered_json = nlohmann::ordered_json;

// What this process last loaded or saved, per file: a save writes only what differs from it.
std::mutex basesGuard;
std::map<std::string, ordered_json> bases;

std::string filePath() { return FilePersistence::path(SettingsStore::fileName, Directory::sharedContainer); }

// Returns a copy, so the mutex is held only for the lookup; nothing comes back before the first
// load or save of this path.
std::optional<ordered_json> baseOf(const std::string& path) {
    std::lock_guard lock(basesGuard);
    const auto it = bases.find(path);
    if (it == bases.end()) return std::nullopt;
    return it->second;
}

void setBase(const std::string& path, ordered_json record) {
    std::lock_guard lock(basesGuard);
    bases[path] = std::move(record);
}

// The file's object, or nothing when it is missing, unreadable or no object.
std::optional<nlohmann::json> readObject() {
    try {
        auto parsed = nlohmann::json::parse(
            FilePersistence::retrieveData(SettingsStore::fileName, Directory::sharedContainer, PresetBank::maxFileBytes));
        if (parsed.is_object()) return parsed;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

std::set<std::string> idsOf(const ordered_json& record) {
    std::set<std::string> ids;
    if (const auto it = record.find("deletedPresetBankIDs"); it != record.end() && it->is_array())
        for (const auto& id : *it)
            if (id.is_string()) ids.insert(id.get<std::string>());
    return ids;
}

bool write(const AppSetting& settings, std::string* error) {
    try {
        FilePersistence::save(settings.json(), Directory::sharedContainer, SettingsStore::fileName, PresetBank::maxFileBytes);
        return true;
    } catch (const NSError& e) {
        if (error) *error = e.localizedDescription();
    } catch (const std::exception& e) {
        if (error) *error = e.what();
    }
    return false;
}
}  // namespace

bool SettingsStore::exists() { return FilePersistence::fileExists(fileName, Directory::sharedContainer); }

SettingsStore::LoadResult SettingsStore::load(AppSetting& settings) {
    std::string bytes;
    try {
        bytes = FilePersistence::retrieveData(fileName, Directory::sharedContainer, PresetBank::maxFileBytes);
    } catch (const std::exception&) {
        return LoadResult::unreadable;
    }
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(bytes);
    } catch (const nlohmann::json::exception&) {
        return LoadResult::notAnObject;
    }
    if (!parsed.is_object()) return LoadResult::notAnObject;
    settings = AppSetting(parsed);
    // The base is the record's own JSON rather than the file's, because save compares it with
    // settings.json(); a value adjusted while reading then does not look like a change made here.
    setBase(filePath(), settings.json());
    return LoadResult::loaded;
}

bool SettingsStore::save(const AppSetting& settings, std::string* error) {
    // Held until return, so no other holder of the lock can write between the read and the write
    // below.
    const auto lock = FilePersistence::lockSharedContainer();
    std::string path;
    try {
        path = filePath();
    } catch (const NSError& e) {
        if (error) *error = e.localizedDescription();
        return false;
    }
    const ordered_json ours = settings.json();
    const auto base = baseOf(path);
    const auto file = readObject();
    // Keys this process left as it found them take the file's value; ids of deleted banks merge.
    AppSetting merged = settings;
    if (file) {
        ordered_json record = ours;
        const AppSetting theirs(*file);
        const ordered_json theirsJSON = theirs.json();
        // With base 1, ours 1 and file 3 the result is 3; with base 1, ours 2 and file 3 it is 2.
        // Without a base, every key of our record wins.
        if (base)
            for (auto entry : record.items())
                if (base->contains(entry.key()) && base->at(entry.key()) == entry.value() && theirsJSON.contains(entry.key()))
                    entry.value() = theirsJSON[entry.key()];
        // The loop above visits only keys our record has. One of these two that is absent here but
        // in the file is taken over, unless the base had it: then this process removed it and it
        // stays removed.
        for (const auto& key : {"currentPresetUID", "currentBankUUID"})
            if (!record.contains(key) && theirsJSON.contains(key) && (!base || !base->contains(key)))
                record[key] = theirsJSON[key];
        merged = AppSetting(nlohmann::json::parse(record.dump()));
        const std::set<std::string> mine = settings.deletedPresetBankIDs;
        const std::set<std::string> before = base ? idsOf(*base) : std::set<std::string>{};
        // Starts from the file's ids and applies only our own additions and removals. With base
        // {A}, ours {B} and file {A, C}, the result is {B, C}.
        merged.deletedPresetBankIDs = theirs.deletedPresetBankIDs;
        for (const auto& id : mine)
            if (!before.count(id)) merged.deletedPresetBankIDs.insert(id);
        for (const auto& id : before)
            if (!mine.count(id)) merged.deletedPresetBankIDs.erase(id);
    }
    if (!write(merged, error)) return false;
    // The base becomes ours, not merged, since the caller's record never receives the file's
    // values: with merged as base they would look like changes made here, and the next save would
    // undo them. A failed write returns earlier, so its changes still count as unsaved.
    setBase(path, ours);
    return true;
}

std::set<std::string> SettingsStore::deletedPresetBankIDs() {
    AppSetting settings;
    if (const auto file = readObject()) settings = AppSetting(*file);
    return settings.deletedPresetBankIDs;
}

bool SettingsStore::changeDeletedPresetBankIDs(const std::vector<std::string>& add, const std::vector<std::string>& drop,
                                               std::string* error) {
    const auto lock = FilePersistence::lockSharedContainer();
    // A file that is there but gives no object is refused, because going on would replace it with
    // a default record; a missing file does start from one.
    if (exists() && !readObject()) {
        if (error) *error = "settings.json cannot be read";
        return false;
    }
    AppSetting settings;
    if (const auto file = readObject()) settings = AppSetting(*file);
    for (const auto& id : add) settings.deletedPresetBankIDs.insert(id);
    // Removal comes last, so an id in both lists ends up absent.
    for (const auto& id : drop) settings.deletedPresetBankIDs.erase(id);
    return write(settings, error);
}
