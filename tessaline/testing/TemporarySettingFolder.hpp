/*
 * Makes a uniquely named temporary folder, points an environment variable at it, and undoes both
 * on destruction. The reset callback runs after each change of the variable, so a path cached from
 * the old value is not kept.
 */
#pragma once
// A fresh folder that an environment setting points at while the object lives; the setting and
// the cached path it feeds are put back afterwards, and the folder removed.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/UUID.hpp"

struct TemporarySettingFolder {
    std::filesystem::path root;

    TemporarySettingFolder(const char* setting, const std::string& prefix, void (*resetCachedPath)())
        : setting_(setting), reset_(resetCachedPath) {
        root = std::filesystem::path(NSTemporaryDirectory()) / (prefix + UUID().uuidString());
        std::filesystem::create_directories(root);
        // The old value is copied before setenv(), which may invalidate the pointer getenv()
        // returned.
        if (const char* was = std::getenv(setting_)) {
            hadSetting_ = true;
            saved_ = was;
        }
        setenv(setting_, root.c_str(), 1);
        reset_();
    }
    ~TemporarySettingFolder() {
        if (hadSetting_)
            setenv(setting_, saved_.c_str(), 1);
        else
            unsetenv(setting_);
        reset_();
        // With an error code a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // A copy's destructor would restore the setting and remove the folder while the other object
    // still uses them.
    TemporarySettingFolder(const TemporarySettingFolder&) = delete;
    TemporarySettingFolder& operator=(const TemporarySettingFolder&) = delete;

    std::filesystem::path write(const std::string& relative, const std::string& bytes) const {
        const auto path = root / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

private:
    // Only the pointer is kept, so the name must outlive the object; a string literal does.
    const char* setting_;
    void (*reset_)();
    std::string saved_;
    bool hadSetting_ = false;
};
