/*
 * Finds the two folders lazily and remembers each answer in file-level state behind one mutex, so
 * callers on several threads share a single lookup until a reset clears it.
 */
#include "tessaline/presets/FileConstants.hpp"

#include <mutex>

#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/NSBundle.hpp"

namespace {
std::mutex mutex;
// The outer optional says whether a lookup was made, the inner whether it found anything, so a
// missing folder is remembered too and not searched for again.
std::optional<std::optional<std::string>> found;
std::optional<std::optional<std::string>> container;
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

std::optional<std::string> FileConstants::sharedContainerPath() {
    std::lock_guard lock(mutex);
    if (!container) {
        const auto url = FileManager::defaultManager().containerURL(appGroupID);
        container = url ? std::optional<std::string>(url->path()) : std::nullopt;
    }
    return *container;
}

void FileConstants::resetSharedContainerPath() {
    std::lock_guard lock(mutex);
    container.reset();
}
