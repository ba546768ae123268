/*
 * Finds resource folders and answers questions about the files in them. The main bundle is one
 * lasting object that can be pointed at another folder, while other bundles are made anew on each
 * lookup. The information dictionary and text tables are read on first use and kept, and one mutex
 * per bundle guards them together with the path. Missing or damaged JSON becomes an empty object,
 * so callers get defaults rather than errors.
 */
#include "platform/foundation/NSBundle.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/JSONFile.hpp"
#include "platform/foundation/NSError.hpp"

namespace fs = std::filesystem;

namespace {
// The error_code form does not throw: a missing or unreadable path simply counts as no folder.
bool isFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

// On Linux /proc/self/exe links to the running program. If the link cannot be read, the working
// directory stands in.
fs::path executableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path(ec) : exe.parent_path();
}

std::string discoveredMainPath() {
    // The variable is taken as it is, without checking that the folder exists; an empty value
    // counts as unset.
    if (const char* env = std::getenv("TESSALINE_BUNDLE"); env && *env) return env;
    // For /opt/app/bin/prog this tries /opt/app/share, then /opt/app/bin/share, and settles for
    // /opt/app/bin.
    fs::path folder = executableFolder();
    for (const fs::path& candidate : {folder.parent_path() / "share", folder / "share"})
        if (isFolder(candidate.string())) return candidate.string();
    return folder.string();
}

std::string joined(const std::string& folder, const std::string& subdirectory) {
    return subdirectory.empty() ? folder : URL::fileURLWithPath(folder).appendingPathComponent(subdirectory).path();
}

// Lets callers pass "wav" or ".wav"; just one dot is dropped.
std::string withoutLeadingDot(const std::string& type) { return !type.empty() && type[0] == '.' ? type.substr(1) : type; }
}  // namespace

NSBundle& NSBundle::mainBundle() {
    // Never deleted, so the reference stays valid even for code that runs while static objects are
    // destroyed.
    static NSBundle* bundle = new NSBundle(discoveredMainPath());
    return *bundle;
}

// Resets the same object, so references already taken from mainBundle() see the new folder.
void NSBundle::setMainBundlePath(const std::string& path) { mainBundle().reset(path.empty() ? discoveredMainPath() : path); }

std::shared_ptr<NSBundle> NSBundle::bundleWithPath(const std::string& path) {
    if (!isFolder(path)) return nullptr;
    return std::make_shared<NSBundle>(path);
}

namespace {
std::mutex& moduleAssetsMutex() {
    static std::mutex m;
    return m;
}
// Hold moduleAssetsMutex() while using the returned reference.
std::string& moduleAssetsPath() {
    static std::string path;
    return path;
}
}  // namespace

void NSBundle::setModuleAssetsPath(const std::string& path) {
    std::lock_guard lock(moduleAssetsMutex());
    moduleAssetsPath() = path;
}

std::vector<std::string> NSBundle::placesForIdentifier(const std::string& identifier) {
    if (identifier != "io.brindle.Tessaline-Assets") return {};
    // When set, this is the only place tried: if that folder is missing, the lookup gives null
    // instead of falling back.
    if (const char* env = std::getenv("TESSALINE_ASSETS"); env && *env) return {env};
    {
        std::lock_guard lock(moduleAssetsMutex());
        if (!moduleAssetsPath().empty()) return {moduleAssetsPath()};
    }
    const fs::path folder = executableFolder();
    return {(folder / "assets/Tessaline_Assets").string(), (folder.parent_path() / "share/assets/Tessaline_Assets").string()};
}

std::shared_ptr<NSBundle> NSBundle::bundleWithIdentifier(const std::string& identifier) {
    // The first place that is a folder wins.
    for (const std::string& candidate : placesForIdentifier(identifier))
        if (isFolder(candidate)) return bundleWithPath(candidate);
    return nullptr;
}

NSBundle::NSBundle(std::string path) : path_(URL::fileURLWithPath(path).path()) {}

void NSBundle::reset(std::string path) {
    // Path and caches change under one lock, so no reader can pair the new path with the old
    // folder's texts.
    std::lock_guard lock(mutex_);
    path_ = URL::fileURLWithPath(path).path();
    info_.reset();
    tables_.clear();
}

std::string NSBundle::bundlePath() const {
    std::lock_guard lock(mutex_);
    return path_;
}

std::optional<std::string> NSBundle::pathForResource(const std::string& name, const std::string& type,
                                                     const std::string& subdirectory) const {
    // Without this an empty name and type would find the folder itself.
    if (name.empty()) return std::nullopt;
    std::string file = name;
    if (std::string ext = withoutLeadingDot(type); !ext.empty()) file += "." + ext;
    // bundlePath() locks and returns a copy, so the file check runs without holding the mutex.
    std::string path = joined(joined(bundlePath(), subdirectory), file);
    if (!FileManager::defaultManager().fileExists(path)) return std::nullopt;
    return path;
}

std::optional<URL> NSBundle::urlForResource(const std::string& name, const std::string& extension,
                                            const std::string& subdirectory) const {
    auto path = pathForResource(name, extension, subdirectory);
    if (!path) return std::nullopt;
    return URL::fileURLWithPath(*path);
}

std::vector<std::string> NSBundle::pathsForResourcesOfType(const std::string& type, const std::string& subdirectory) const {
    std::string folder = joined(bundlePath(), subdirectory);
    std::string suffix = type.empty() ? "" : std::string(".").append(withoutLeadingDot(type));
    std::vector<std::string> out;
    try {
        // The name must be longer than the suffix, so a file called just ".wav" is no match for
        // type "wav". Order comes from contentsOfDirectory, which sorts.
        for (const auto& name : FileManager::defaultManager().contentsOfDirectory(folder))
            if (name.size() > suffix.size() && name.ends_with(suffix)) out.push_back(folder + "/" + name);
    } catch (const NSError&) {
        // a missing folder holds no resources
    }
    return out;
}

nlohmann::json NSBundle::infoDictionary() const {
    // Held during the read, so two threads cannot both load the file. That is why path_ is used
    // directly below: bundlePath() would lock the same non-recursive mutex again and hang.
    std::lock_guard lock(mutex_);
    if (!info_) {
        nlohmann::json info = nlohmann::json::object();
        try {
            std::string path = path_ + "/Info.json";
            if (FileManager::defaultManager().fileExists(path)) {
                auto read = readJSONFile(path);
                if (read.is_object()) info = std::move(read);
            }
        } catch (const NSError&) {
            // a damaged dictionary reads as an empty one
        }
        // The empty fallback is kept too, so an Info.json added later is not seen until reset().
        info_ = std::move(info);
    }
    return *info_;
}

nlohmann::json NSBundle::objectForInfoDictionaryKey(const std::string& key) const {
    // A copy of the whole dictionary; the iterator points into it, so the result has to be copied
    // out before returning.
    auto info = infoDictionary();
    auto it = info.find(key);
    return it == info.end() ? nlohmann::json() : *it;
}

std::string NSBundle::localizedString(const std::string& key, const std::string& value, const std::string& table) const {
    const std::string name = table.empty() ? "Localizable" : table;
    {
        // The lock covers the lookup as well as the load, because reset() clears the map these
        // iterators point into.
        std::lock_guard lock(mutex_);
        auto it = tables_.find(name);
        if (it == tables_.end()) {
            nlohmann::json texts = nlohmann::json::object();
            try {
                const std::string path = path_ + "/" + name + ".strings.json";
                if (FileManager::defaultManager().fileExists(path)) {
                    auto read = readJSONFile(path);
                    if (read.is_object()) texts = std::move(read);
                }
            } catch (const NSError&) {
                // a damaged table has no texts
            }
            // A missing or damaged table is stored as an empty object, so it is not tried again on
            // each call.
            it = tables_.emplace(name, std::move(texts)).first;
        }
        auto found = it->second.find(key);
        // An entry that is not a string counts as absent and falls through to the default.
        if (found != it->second.end() && found->is_string()) return found->get<std::string>();
    }
    return value.empty() ? key : value;
}
