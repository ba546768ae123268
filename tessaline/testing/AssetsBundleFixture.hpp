#pragma once
// A throw-away sound-assets bundle for tests: a fresh folder that $TESSALINE_ASSETS points at while
// the fixture lives, with files written into it by relative path.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/UUID.hpp"
#include "tessaline/presets/FileConstants.hpp"

struct AssetsBundleFixture {
    std::filesystem::path root;
    std::string saved;
    bool hadSetting = false;

    AssetsBundleFixture() {
        root = std::filesystem::path(NSTemporaryDirectory()) / ("assets-" + UUID().uuidString());
        std::filesystem::create_directories(root / FileConstants::sfzFolderName);
        if (const char* was = std::getenv("TESSALINE_ASSETS")) {
            hadSetting = true;
            saved = was;
        }
        setenv("TESSALINE_ASSETS", root.c_str(), 1);
        FileConstants::resetSoundsFolderPath();
    }
    ~AssetsBundleFixture() {
        if (hadSetting)
            setenv("TESSALINE_ASSETS", saved.c_str(), 1);
        else
            unsetenv("TESSALINE_ASSETS");
        FileConstants::resetSoundsFolderPath();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    std::filesystem::path write(const std::string& relative, const std::string& bytes) const {
        const auto path = root / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string sfzFolder() const { return (root / FileConstants::sfzFolderName).string(); }
};
