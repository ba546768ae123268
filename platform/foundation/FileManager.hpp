#pragma once
// File operations on paths. Failures throw `NSError` in NSCocoaErrorDomain with the path under
// NSFilePathErrorKey and the system error under NSUnderlyingErrorKey (NSPOSIXErrorDomain).
// Listings come sorted by name, so they are the same on every run.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/URL.hpp"

class FileManager {
public:
    static FileManager& defaultManager();

    bool fileExists(const std::string& path, bool* isDirectory = nullptr) const;
    // Names of the entries, without "." and "..".
    std::vector<std::string> contentsOfDirectory(const std::string& path) const;
    // Every file and folder below, relative to `path`, each folder followed by its contents.
    std::vector<std::string> subpathsOfDirectory(const std::string& path) const;

    // With intermediates an existing folder is fine; without, it is an error.
    void createDirectory(const std::string& path, bool withIntermediateDirectories) const;
    // Removes a file, or a folder with everything in it.
    void removeItem(const std::string& path) const;
    // Neither overwrites an existing destination.
    void moveItem(const std::string& source, const std::string& destination) const;
    void copyItem(const std::string& source, const std::string& destination) const;

    std::string contentsOfFile(const std::string& path) const;
    // Writes to a temporary name in the same folder, syncs it and renames it over `path`, so a
    // reader or a crash sees the old file or the new one, never a part. On failure the old file
    // is untouched and nothing is left behind.
    void writeFileAtomically(const std::string& path, std::string_view contents) const;

    URL temporaryDirectory() const;
    // The documents folder, made if missing.
    std::vector<URL> urls(NSSearchPathDirectory directory, NSSearchPathDomainMask domainMask) const;
    // The one shared container whatever the group, made if missing; nothing when it cannot be.
    std::optional<URL> containerURL(const std::string& groupIdentifier) const;
};
