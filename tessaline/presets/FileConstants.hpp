#pragma once
// Places the instrument's files live in. The SFZ folder of the sound-assets bundle and the shared
// container the plug-in and the standalone program keep their banks and settings in are each
// looked up once, on first use.
#include <optional>
#include <string>

struct FileConstants {
    // The one identifier every part of the instrument finds the assets bundle by.
    static constexpr const char* assetsBundleID = "io.brindle.Tessaline-Assets";
    static constexpr const char* sfzFolderName = "Sounds/Sampler Instruments";
    static constexpr const char* soundDatabaseName = "Sounds/TessalineSFZDB.tsv";
    static constexpr const char* appGroupID = "group.io.brindle.Tessaline";

    // Absolute path of the bundle's "Sounds/Sampler Instruments"; nothing when the bundle or the
    // folder is missing.
    static std::optional<std::string> soundsFolderPath();
    // The shared container; nothing when there is none and none can be made.
    static std::optional<std::string> sharedContainerPath();
    // Tests: the next use looks again.
    static void resetSoundsFolderPath();
    static void resetSharedContainerPath();
};
