#include "tessaline/presets/SettingsStore.hpp"

#include "platform/foundation/NSError.hpp"
#include "tessaline/presets/FilePersistence.hpp"

namespace {
using Directory = FilePersistence::Directory;
}

bool SettingsStore::exists() { return FilePersistence::fileExists(fileName, Directory::sharedContainer); }

SettingsStore::LoadResult SettingsStore::load(AppSetting& settings) {
    std::string bytes;
    try {
        bytes = FilePersistence::retrieveData(fileName, Directory::sharedContainer);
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
    return LoadResult::loaded;
}

bool SettingsStore::save(const AppSetting& settings, std::string* error) {
    try {
        FilePersistence::save(settings.json(), Directory::sharedContainer, fileName);
        return true;
    } catch (const NSError& e) {
        if (error) *error = e.localizedDescription();
    } catch (const std::exception& e) {
        if (error) *error = e.what();
    }
    return false;
}

std::set<std::string> SettingsStore::deletedPresetBankIDs() {
    AppSetting settings;
    load(settings);
    return settings.deletedPresetBankIDs;
}
