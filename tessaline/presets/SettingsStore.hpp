#pragma once
// "settings.json" at the root of the shared container, as the screens' owner loads and saves it.
// Both programs write it, so a save is a read-modify-write under the container's lock: what this
// process changed since it last loaded or saved the file (key by key; ids added to or removed from
// `deletedPresetBankIDs` one by one) is applied onto what the file holds now, so another
// program's changes, and its deleted banks above all, are kept. Files above
// `PresetBank::maxFileBytes` are not read.
#include <set>
#include <string>
#include <vector>

#include "tessaline/presets/AppSetting.hpp"

class SettingsStore {
public:
    static constexpr const char* fileName = "settings.json";

    enum class LoadResult {
        loaded,       // the record now holds the file's values
        notAnObject,  // no JSON object: the record is as it was
        unreadable,   // missing or unreadable: the record is as it was
    };

    static bool exists();
    static LoadResult load(AppSetting& settings);
    // False when the file could not be written; the old file then stays. `error` says why.
    static bool save(const AppSetting& settings, std::string* error = nullptr);
    // The ids of deleted banks as the file holds them; none without a readable file.
    static std::set<std::string> deletedPresetBankIDs();
    // Adds and removes ids of deleted banks in the file itself, touching nothing else.
    static bool changeDeletedPresetBankIDs(const std::vector<std::string>& add, const std::vector<std::string>& drop,
                                           std::string* error = nullptr);
};
