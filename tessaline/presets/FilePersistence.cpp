/*
 * Turns a folder and a relative path into an absolute path and passes the work on to FileManager,
 * the JSON reader or a system call. The operations on a file go through path(), which throws when
 * the folder is missing; fileExists() and lockSharedContainer() ask folder() themselves and answer
 * false or null instead. No method here takes the container's lock on its own: a caller that
 * changes shared files holds the result of lockSharedContainer() across its whole read, change and
 * save.
 */
#include "tessaline/presets/FilePersistence.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/FoundationErrors.hpp"
#include "platform/foundation/JSONFile.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/foundation/NSPathUtilities.hpp"
#include "tessaline/presets/FileConstants.hpp"

namespace {
[[noreturn]] void noFolder() {
    throw NSError(NSCocoaErrorDomain, NSFileNoSuchFileError,
                  {{NSLocalizedDescriptionKey, std::string("There is no shared container to keep the file in.")}});
}

// Lets path() add its own slash without doubling it: "/tmp//" becomes "/tmp", while a lone "/"
// stays as it is.
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}
}  // namespace

std::optional<std::string> FilePersistence::folder(Directory directory) {
    if (directory == Directory::privateFolder) return withoutTrailingSlash(NSTemporaryDirectory());
    return FileConstants::sharedContainerPath();
}

std::string FilePersistence::path(const std::string& relativePath, Directory directory) {
    const auto root = folder(directory);
    if (!root) noFolder();
    return *root + "/" + relativePath;
}

void FilePersistence::save(const nlohmann::ordered_json& value, Directory directory, const std::string& relativePath,
                           std::size_t maxBytes) {
    const std::string full = path(relativePath, directory);
    // The bound is checked on the very bytes written: escapes and replaced bytes count.
    const std::string bytes = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Checked before a folder is made or a file touched, so a refused save changes nothing on
    // disk. Exactly `maxBytes` is still accepted. The message gives the bound in whole units of
    // 1,048,576 bytes, rounded down: 1,572,864 reads as 1 MB.
    if (bytes.size() > maxBytes)
        throw NSError(NSCocoaErrorDomain, NSFileWriteUnknownError,
                      {{NSLocalizedDescriptionKey, "It would be " + std::to_string(bytes.size()) + " bytes, larger than the " +
                                                       std::to_string(maxBytes >> 20) + " MB a file may hold."},
                       {NSFilePathErrorKey, full}});
    const auto& files = FileManager::defaultManager();
    files.createDirectory(URL::fileURLWithPath(full).deletingLastPathComponent().path(), true);
    files.writeFileAtomically(full, bytes);
}

void FilePersistence::move(const std::string& fromRelativePath, const std::string& toRelativePath, Directory directory) {
    const std::string from = path(fromRelativePath, directory), to = path(toRelativePath, directory);
    // With this flag the kernel tests for the target and renames in one step, so no other process
    // can slip a file in between; an existing target fails with EEXIST.
    int result = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the flag: the callers hold the container's lock, so nothing of
        // ours makes the target between the check and the rename.
        std::error_code ec;
        if (std::filesystem::exists(to, ec)) {
            // Sets the code the flagged rename would have given, so both routes end in the same
            // "file exists" error. `result` is still non-zero from the first call.
            errno = EEXIST;
        } else {
            result = ::rename(from.c_str(), to.c_str());
        }
    }
    if (result == 0) return;
    // Kept before the message is built, because allocations and library calls made on the way may
    // change errno.
    const int code = errno;
    throw NSError(NSCocoaErrorDomain, code == EEXIST ? NSFileWriteFileExistsError : NSFileWriteUnknownError,
                  {{NSLocalizedDescriptionKey, "Could not move \u201c" + from + "\u201d to \u201c" + to + "\u201d: " +
                                                   std::strerror(code)},
                   {NSFilePathErrorKey, from}});
}

std::optional<double> FilePersistence::modificationTime(const std::string& relativePath, Directory directory) {
    struct stat info {};
    // Nothing is returned only when stat() fails; a missing folder still throws from path().
    if (::stat(path(relativePath, directory).c_str(), &info) != 0) return std::nullopt;
    return double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) * 1e-9;
}

std::string FilePersistence::retrieveData(const std::string& relativePath, Directory directory, std::size_t maxBytes) {
    return readBounded(path(relativePath, directory), maxBytes);
}

std::string FilePersistence::readBounded(const std::string& full, std::size_t maxBytes) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(full, ec);
    // A size that cannot be read, as for a missing file, is no verdict here: the read below deals
    // with it.
    if (!ec && size > maxBytes)
        throw NSError(NSCocoaErrorDomain, NSFileReadTooLargeError,
                      {{NSLocalizedDescriptionKey, "The file \u201c" + full + "\u201d is larger than " +
                                                       std::to_string(maxBytes >> 20) + " MB (" + std::to_string(size) +
                                                       " bytes)."},
                       {NSFilePathErrorKey, full}});
    return FileManager::defaultManager().contentsOfFile(full);
}

std::unique_ptr<FileLock> FilePersistence::lockSharedContainer() {
    const auto root = folder(Directory::sharedContainer);
    // Null means there is no container to lock, so callers have to test the pointer before they
    // use it.
    if (!root) return nullptr;
    return std::make_unique<FileLock>(*root + "/presets.lock");
}

nlohmann::json FilePersistence::retrieveJSON(const std::string& relativePath, Directory directory) {
    return readJSONFile(path(relativePath, directory));
}

bool FilePersistence::fileExists(const std::string& relativePath, Directory directory) {
    const auto root = folder(directory);
    return root && FileManager::defaultManager().fileExists(*root + "/" + relativePath);
}

URL FilePersistence::url(const std::string& relativePath, Directory directory) {
    const std::string full = path(relativePath, directory);
    if (!FileManager::defaultManager().fileExists(full))
        throw NSError(NSCocoaErrorDomain, NSFileReadNoSuchFileError,
                      {{NSLocalizedDescriptionKey, "No file at \u201c" + full + "\u201d"}, {NSFilePathErrorKey, full}});
    return URL::fileURLWithPath(full);
}

void FilePersistence::remove(const std::string& relativePath, Directory directory) {
    FileManager::defaultManager().removeItem(path(relativePath, directory));
}
