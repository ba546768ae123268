#include "tessaline/presets/FileConstants.hpp"

#include <mutex>

#include "platform/foundation/NSBundle.hpp"

namespace {
std::mutex mutex;
std::optional<std::optional<std::string>> found;
}  // namespace

std::optional<std::string> FileConstants::soundsFolderPath() {
    std::lock_guard lock(mutex);
    if (!found) {
        const auto bundle = NSBundle::bundleWithIdentifier(assetsBundleID);
        found = bundle ? bundle->pathForResource(sfzFolderName, "") : std::nullopt;
    }
    return *found;
}

void FileConstants::resetSoundsFolderPath() {
    std::lock_guard lock(mutex);
    found.reset();
}
