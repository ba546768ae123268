#pragma once
// A throw-away sound-assets bundle for tests: a fresh folder that $TESSALINE_ASSETS points at while
// the fixture lives, with files written into it by relative path.
#include <filesystem>
#include <string>

#include "tessaline/presets/FileConstants.hpp"
#include "tessaline/testing/TemporarySettingFolder.hpp"

struct AssetsBundleFixture : TemporarySettingFolder {
    AssetsBundleFixture() : TemporarySettingFolder("TESSALINE_ASSETS", "assets-", FileConstants::resetSoundsFolderPath) {
        std::filesystem::create_directories(root / FileConstants::sfzFolderName);
    }
    std::string sfzFolder() const { return (root / FileConstants::sfzFolderName).string(); }
};
