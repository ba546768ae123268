#pragma once
// "settings.json" at the root of the shared container, as the screens' owner loads and saves it.
// Writes are whole and atomic: the other program reads the old file or the new one, and the last
// writer wins.
#include <set>
#include <string>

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
};
