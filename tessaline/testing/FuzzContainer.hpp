#pragma once
// A shared container of the fuzz targets' own, in the temporary folder, for the whole run.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/foundation/NSPathUtilities.hpp"
#include "tessaline/presets/FileConstants.hpp"

inline std::filesystem::path useFuzzContainer(const std::string& name) {
    const std::filesystem::path container = std::filesystem::path(NSTemporaryDirectory()) / name;
    std::filesystem::create_directories(container);
    setenv("TESSALINE_CONTAINER", container.c_str(), 1);
    FileConstants::resetSharedContainerPath();
    return container;
}
