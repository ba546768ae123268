#pragma once
// Whole-file JSON storage in the program's two folders: the shared container (banks, settings)
// and a private folder, the process's temporary folder (share copies under "temp/"). Paths are
// relative to the folder. Every write goes to a temporary name and is renamed into place, so a
// failure or a crash leaves the old file. Failures throw NSError.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/FileLock.hpp"
#include "platform/foundation/URL.hpp"

class FilePersistence {
public:
    enum class Directory { sharedContainer, privateFolder };

    // Absolute path of the folder; nothing when there is none.
    static std::optional<std::string> folder(Directory directory);
    static std::string path(const std::string& relativePath, Directory directory);

    // Compact JSON, keys in the value's order; makes missing folders. Bytes above `maxBytes` are
    // refused (NSFileWriteUnknownError) and the old file stays: every file is written with the
    // bound it is read back with, so nothing written is refused when read.
    static void save(const nlohmann::ordered_json& value, Directory directory, const std::string& relativePath,
                     std::size_t maxBytes);
    // Gives the file its new name in one step, never over another file (NSFileWriteFileExistsError).
    static void move(const std::string& fromRelativePath, const std::string& toRelativePath, Directory directory);
    // Seconds since the epoch the file was last written; nothing when it cannot be read.
    static std::optional<double> modificationTime(const std::string& relativePath, Directory directory);
    // Raw bytes; throws when the file is missing or unreadable, or larger than `maxBytes`.
    static std::string retrieveData(const std::string& relativePath, Directory directory,
                                    std::size_t maxBytes = SIZE_MAX);
    // The bytes of any file, refused (NSFileReadTooLargeError) when larger than `maxBytes`.
    static std::string readBounded(const std::string& absolutePath, std::size_t maxBytes);
    // The lock every change of the shared container's banks and settings is made under, one
    // read-modify-write at a time across processes: "presets.lock" at the container's root.
    // Nothing when there is no container.
    static std::unique_ptr<FileLock> lockSharedContainer();
    // Parsed JSON; throws as above or when the bytes are no JSON.
    static nlohmann::json retrieveJSON(const std::string& relativePath, Directory directory);
    static bool fileExists(const std::string& relativePath, Directory directory);
    // Decided here: a file that does not exist has no URL (throws), so a caller never hands on a
    // path that holds nothing.
    static URL url(const std::string& relativePath, Directory directory);
    static void remove(const std::string& relativePath, Directory directory);
};
