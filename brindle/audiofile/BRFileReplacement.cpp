/*
 * The constructor only picks a name; the caller then writes the new content at `temporaryURL` and
 * calls `commit`, which flushes the data, copies the mode bits, renames and finally flushes the
 * folder. The errors these steps report go through `fail`, which wraps the POSIX error in a Cocoa
 * one. `committed_` tells the destructor whether the temporary name still has to be cleaned up.
 */
#include "brindle/audiofile/BRFileReplacement.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "platform/foundation/FoundationErrors.hpp"
#include "platform/foundation/NSError.hpp"

namespace {
// Takes the errno value as an argument because cleanup such as `close` or `unlink` may overwrite
// the global one first. Values outside the three groups, such as EISDIR, become
// NSFileWriteUnknownError.
[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
    const std::int64_t code = error == EACCES || error == EPERM || error == EROFS ? NSFileWriteNoPermissionError
                              : error == ENOSPC || error == EDQUOT           ? NSFileWriteOutOfSpaceError
                              : error == ENOENT                              ? NSFileNoSuchFileError
                                                                             : NSFileWriteUnknownError;
    throw NSError(NSCocoaErrorDomain, code,
                  {{NSLocalizedDescriptionKey, what + " \u201c" + path + "\u201d: " + std::strerror(error)},
                   {NSFilePathErrorKey, path},
                   {NSUnderlyingErrorKey, NSError(NSPOSIXErrorDomain, error)}});
}

bool exists(const std::string& path) {
    struct stat s {};
    // `lstat` looks at a link itself, so even a dangling symbolic link counts as a name already
    // taken.
    return ::lstat(path.c_str(), &s) == 0;
}

std::string token() {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    // The bounds are inclusive and `sizeof` counts the closing NUL: 62 characters give 63, so the
    // last index is 61, the '9'.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    std::string out(8, ' ');
    for (auto& c : out) c = letters[pick(random)];
    return out;
}

// Makes a finished rename survive a power cut, not only a killed process.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}
}  // namespace

BRFileReplacement::BRFileReplacement(URL target) : target_(std::move(target)) {
    const URL folder = target_.deletingLastPathComponent();
    // Short enough that the added dot, token and extension keep within a file name's 255 bytes.
    const std::string name = target_.lastPathComponent().substr(0, 200);
    const std::string ext = target_.pathExtension().substr(0, 32);
    // The extension stays last, for anything that goes by it.
    do {
        // At most 1 + 200 + 1 + 8 + 1 + 32 = 243 bytes. `take.wav` becomes a dot, `take.wav`, a
        // dot, eight random characters and `.wav`.
        temporary_ = folder.appendingPathComponent("." + name + "." + token() + (ext.empty() ? "" : "." + ext));
    } while (exists(temporary_.path()));
}

BRFileReplacement::~BRFileReplacement() {
    if (!committed_) ::unlink(temporary_.path().c_str());
}

void BRFileReplacement::checkReplaceable() const {
    const std::string path = target_.path();
    struct stat s {};
    if (::stat(path.c_str(), &s) != 0) return;
    if (S_ISDIR(s.st_mode)) fail("Could not replace", path, EISDIR);
    const std::string folder = target_.deletingLastPathComponent().path();
    // Renaming changes the folder's entries, so the folder's write permission counts here and not
    // the file's own.
    if (::access(folder.c_str(), W_OK) != 0) fail("Could not replace", path, errno);
}

void BRFileReplacement::commit() {
    const std::string from = temporary_.path(), to = target_.path();
    const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail("Could not write", to, errno);
    // Must come before the rename, or a power cut could leave the target's name on data that never
    // reached the disk. The error is kept in a variable so that `close` cannot change it.
    int error = ::fsync(fd) == 0 ? 0 : errno;
    struct stat old {};
    // With no old file `stat` fails, which is no error: the new file keeps the mode it was created
    // with. The mask drops the file type bits, so 0100640 gives 0640.
    if (error == 0 && ::stat(to.c_str(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0) error = errno;
    ::close(fd);
    if (error == 0 && ::rename(from.c_str(), to.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(from.c_str());
        fail("Could not write", to, error);
    }
    // Set right after the rename, when the temporary name is gone. A folder that cannot be synced
    // is not reported, since the target has been replaced by then.
    committed_ = true;
    syncFolder(target_.deletingLastPathComponent().path());
}
