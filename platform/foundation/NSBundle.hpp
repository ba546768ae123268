#pragma once
// A bundle is a folder of resources with an optional "Info.json" information dictionary.
// The main bundle is $TESSALINE_BUNDLE, else the program's share/ folder: ../share beside the
// executable's folder, else share/ inside it (else the executable's folder itself).
// Other bundles are found by identifier; see `bundleWithIdentifier`.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/URL.hpp"

class NSBundle {
public:
    static NSBundle& mainBundle();
    // Points the main bundle at a folder (tests); empty goes back to finding it.
    static void setMainBundlePath(const std::string& path);
    // Null when the path is not a folder.
    static std::shared_ptr<NSBundle> bundleWithPath(const std::string& path);
    // The sound-assets bundle, "io.brindle.Tessaline-Assets", is $TESSALINE_ASSETS, else the
    // folder a loaded module names (a plug-in's own bundle), else assets/Tessaline_Assets beside
    // the executable (build tree) or in ../share (install tree).
    // Looked up afresh on each call; null for any other identifier or when the folder is missing.
    static std::shared_ptr<NSBundle> bundleWithIdentifier(const std::string& identifier);
    // The folders `bundleWithIdentifier` tries, in order; none for an identifier it does not know.
    static std::vector<std::string> placesForIdentifier(const std::string& identifier);
    // A plug-in inside a host: the executable is the host's, so the module names the sound-assets
    // folder it carries. Empty forgets it.
    static void setModuleAssetsPath(const std::string& path);

    explicit NSBundle(std::string path);

    std::string bundlePath() const;
    std::string resourcePath() const { return bundlePath(); }

    // `type` may be empty (then `name` is the whole file name) and may start with "."; `name` may
    // hold folders ("Sounds/db.tsv"). Finds files and folders.
    std::optional<std::string> pathForResource(const std::string& name, const std::string& type,
                                               const std::string& subdirectory = "") const;
    std::optional<URL> urlForResource(const std::string& name, const std::string& extension,
                                      const std::string& subdirectory = "") const;
    // Paths of the entries of a folder whose names end in "." + type (all when empty), sorted.
    std::vector<std::string> pathsForResourcesOfType(const std::string& type, const std::string& subdirectory = "") const;

    // Read once; an empty object when "Info.json" is missing, damaged or not an object.
    nlohmann::json infoDictionary() const;
    // Null when absent.
    nlohmann::json objectForInfoDictionaryKey(const std::string& key) const;
    // The text for `key` in the table "<table>.strings.json" of the bundle (a JSON object of
    // texts; "Localizable" when `table` is empty), read once per table; else `value`, or `key`
    // when `value` is empty. A damaged table has no texts.
    std::string localizedString(const std::string& key, const std::string& value, const std::string& table = "") const;

private:
    void reset(std::string path);

    mutable std::mutex mutex_;
    std::string path_;
    mutable std::optional<nlohmann::json> info_;
    mutable std::map<std::string, nlohmann::json> tables_;
};

// The main bundle's text for `key`, else `key`; the comment is for translators.
inline std::string NSLocalizedString(const std::string& key, const std::string& /*comment*/) {
    return NSBundle::mainBundle().localizedString(key, "", "");
}

