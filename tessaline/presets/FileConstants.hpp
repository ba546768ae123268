#pragma once
// Places the instrument's files live in. The SFZ folder of the sound-assets bundle is looked up
// once, on first use.
#include <optional>
#include <string>

struct FileConstants {
    // The one identifier every part of the instrument finds the assets bundle by.
    static constexpr const char* assetsBundleID = "io.brindle.Tessaline-Assets";
    static constexpr const char* sfzFolderName = "Sounds/Sampler Instruments";
    static constexpr const char* soundDatabaseName = "Sounds/TessalineSFZDB.tsv";

    // Absolute path of the bundle's "Sounds/Sampler Instruments"; nothing when the bundle or the
    // folder is missing.
    static std::optional<std::string> soundsFolderPath();
    // Tests: the next use looks again.
    static void resetSoundsFolderPath();
};
