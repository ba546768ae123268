/*
 * Carries out file operations with POSIX calls and `std::filesystem`, and turns their failures
 * into `NSError` through `fail`, `failOn` and `refuse`. Reads go through a descriptor checked to
 * be a regular file. Atomic writes sweep old temporaries, fill a locked temporary, flush it and
 * rename it over the target, so a reader sees the old contents or the new, not a mixture. The
 * low-level write helpers throw the bare errno, which `writeFileAtomically` catches and converts
 * after cleaning up.
 */
#include "platform/foundation/FileManager.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/foundation/FoundationErrors.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/foundation/RegularFile.hpp"

namespace fs = std::filesystem;

namespace {
enum class Access { read, write };

// The same errno maps differently by access: ENOENT becomes `NSFileReadNoSuchFileError` for a read
// and `NSFileNoSuchFileError` for a write. The exists and out-of-space cases have one code for
// both.
std::int64_t cocoaCode(int error, Access access) {
    bool read = access == Access::read;
    switch (error) {
        case ENOENT:
        case ENOTDIR: return read ? NSFileReadNoSuchFileError : NSFileNoSuchFileError;
        case EACCES:
        case EPERM:
        case EROFS: return read ? NSFileReadNoPermissionError : NSFileWriteNoPermissionError;
        case EEXIST:
        case ENOTEMPTY: return NSFileWriteFileExistsError;
        case ENOSPC:
        case EDQUOT: return NSFileWriteOutOfSpaceError;
        default: return read ? NSFileReadUnknownError : NSFileWriteUnknownError;
    }
}

[[noreturn]] void fail(const std::string& what, const std::string& path, int error, Access access) {
    throw NSError(NSCocoaErrorDomain, cocoaCode(error, access),
                  {{NSLocalizedDescriptionKey, what + " \u201c" + path + "\u201d: " + std::strerror(error)},
                   {NSFilePathErrorKey, path},
                   {NSUnderlyingErrorKey, NSError(NSPOSIXErrorDomain, error)}});
}

// A path that exists but cannot be read as a file: the reason says what it is.
[[noreturn]] void refuse(const std::string& what, const std::string& path, const std::string& reason, int error) {
    throw NSError(NSCocoaErrorDomain, NSFileReadUnknownError,
                  {{NSLocalizedDescriptionKey, what + " \u201c" + path + "\u201d because " + reason + "."},
                   {NSFilePathErrorKey, path},
                   {NSUnderlyingErrorKey, NSError(NSPOSIXErrorDomain, error)}});
}

void failOn(const std::error_code& ec, const std::string& what, const std::string& path, Access access) {
    if (ec) fail(what, path, ec.value(), access);
}

std::vector<std::string> sortedNames(const fs::path& folder) {
    std::error_code ec;
    std::vector<std::string> names;
    // A failure to open the folder or to step through it ends the loop with `ec` set, so the check
    // after it throws instead of returning a partial list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    failOn(ec, "Could not list", folder.string(), Access::read);
    std::sort(names.begin(), names.end());
    return names;
}

// Lists depth first, each folder just before its contents. Names are sorted within a folder, not
// over the whole result: a folder `a` holding `x` beside a file `a.txt` gives `a`, `a/x`, `a.txt`.
void collectSubpaths(const fs::path& root, const std::string& prefix, std::vector<std::string>& out) {
    for (const auto& name : sortedNames(root / prefix)) {
        std::string relative = prefix.empty() ? name : prefix + "/" + name;
        out.push_back(relative);
        // Looks at the entry itself and not at a link's target, so linked folders are listed but
        // not entered and a link cycle cannot recurse forever.
        if (fs::is_directory(fs::symlink_status(root / relative))) collectSubpaths(root, relative, out);
    }
}

// The destination must be free; the platform never overwrites with move or copy.
void requireAbsent(const std::string& what, const std::string& destination) {
    std::error_code ec;
    // A dangling symbolic link also counts as taken, because the link is not followed.
    if (fs::exists(fs::symlink_status(destination, ec))) fail(what, destination, EEXIST, Access::write);
}

// Loops because `write` may accept less than it was given: if 4 of 10 bytes go out, the next round
// sends the other 6. Failures are thrown as an int.
void writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw errno;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Flushes the folder entry, which syncing the file alone need not do, so that a finished rename
// survives a power loss. This is best effort: failures are ignored, as the new file is already in
// place.
void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// mkstemp's temporaries of `name` in `folder` ("." + name + "." + six letters or digits) that no
// writer holds any more: what a writer killed mid-way left behind. A live writer keeps a lock on
// its temporary until it is renamed; nothing of another name is touched.
void removeStaleTemporaries(const std::string& folder, const std::string& name) {
    const std::string prefix = "." + name + ".";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view found(entry->d_name);
        // For the name `state` the prefix is `.state.`, 7 characters, so only names of exactly 13
        // characters go further.
        if (found.size() != prefix.size() + 6 || !found.starts_with(prefix)) continue;
        const std::string_view tail = found.substr(prefix.size());
        if (!std::all_of(tail.begin(), tail.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
            continue;
        // `O_NONBLOCK` keeps a FIFO with a matching name from stalling the sweep, and `O_NOFOLLOW`
        // refuses a symbolic link.
        const int fd = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat st {};
        struct stat named {};
        // Only while the name still is the file locked: a writer may have renamed it meanwhile.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(::dirfd(dir), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == st.st_ino &&
            named.st_dev == st.st_dev)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// A temporary for `name` in `folder`, locked before any other process can see it, so no sweep
// of stale temporaries takes it: made unnamed (O_TMPFILE) and named only once written (left
// empty in `temporary` then). Where the file system has no unnamed files, one made by mkstemp
// and locked at once, re-made when a sweep took it in between. -1 with errno on failure.
int lockedTemporary(const std::string& folder, const std::string& name, std::string& temporary) {
    temporary.clear();
#ifdef O_TMPFILE
    const int unnamed = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (unnamed >= 0) {
        ::flock(unnamed, LOCK_EX);
        return unnamed;
    }
    // These errors mean that unnamed files are not available here, so the named way is tried. Any
    // other error goes back to the caller in `errno`.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string made = folder + "/." + name + ".XXXXXX";
        const int fd = ::mkstemp(made.data());
        if (fd < 0) return -1;
        ::flock(fd, LOCK_EX);
        struct stat held {}, named {};
        // A sweep may have locked and unlinked the file between `mkstemp` and the lock. Then the
        // name is gone or belongs to another file, and a new temporary is made.
        if (::fstat(fd, &held) == 0 && ::stat(made.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev) {
            temporary = made;
            return fd;
        }
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

// Gives the written, locked unnamed temporary a temporary's name in its folder (throws errno).
// The name is drawn here and linked at once: no placeholder file ever holds it, which a sweep
// could take between its checks and its unlink, and then take the name the link gave.
void nameTemporary(int fd, const std::string& folder, const std::string& name, std::string& temporary) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 draw{std::random_device{}()};
    // The array holds 62 characters and a terminating zero, 63 bytes, so the highest index drawn
    // is 61 and the zero is never picked.
    std::uniform_int_distribution<int> letter(0, static_cast<int>(sizeof kLetters) - 2);
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string made = folder + "/." + name + ".";
        for (int i = 0; i < 6; ++i) made += kLetters[letter(draw)];
        // `AT_SYMLINK_FOLLOW` links the open file itself instead of the `/proc` link that leads to
        // it.
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, made.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporary = made;
            return;
        }
        // A name already in use only calls for another draw; other errors would not go away by
        // trying again.
        if (errno != EEXIST) throw errno;
    }
    throw EEXIST;
}

// Success is judged by whether a folder is there at the end, not by the error from creating it, so
// an existing folder is fine.
std::optional<URL> madeFolder(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (!fs::is_directory(path, ec)) return std::nullopt;
    return URL::fileURLWithPath(path);
}
}  // namespace

FileManager& FileManager::defaultManager() {
    static FileManager manager;
    return manager;
}

// Follows symbolic links, so a dangling link counts as missing here although `removeItem` and
// `moveItem` do find it. `isDirectory` may be null, and is set to false for a missing path.
bool FileManager::fileExists(const std::string& path, bool* isDirectory) const {
    std::error_code ec;
    auto status = fs::status(path, ec);
    bool exists = !ec && fs::exists(status);
    if (isDirectory) *isDirectory = exists && fs::is_directory(status);
    return exists;
}

std::vector<std::string> FileManager::contentsOfDirectory(const std::string& path) const { return sortedNames(path); }

std::vector<std::string> FileManager::subpathsOfDirectory(const std::string& path) const {
    std::vector<std::string> out;
    collectSubpaths(path, "", out);
    return out;
}

// With intermediate folders an existing folder is accepted; without them `mkdir` fails if the
// folder exists or its parent is missing.
void FileManager::createDirectory(const std::string& path, bool withIntermediateDirectories) const {
    std::error_code ec;
    if (withIntermediateDirectories) {
        // Checked first so that a file in the way is reported as `NSFileWriteFileExistsError`.
        if (fs::exists(path, ec) && !fs::is_directory(path, ec))
            fail("Could not create the folder", path, EEXIST, Access::write);
        fs::create_directories(path, ec);
        failOn(ec, "Could not create the folder", path, Access::write);
        return;
    }
    if (::mkdir(path.c_str(), 0777) != 0) fail("Could not create the folder", path, errno, Access::write);
}

void FileManager::removeItem(const std::string& path) const {
    std::error_code ec;
    // `remove_all` does not treat a missing path as an error, so absence has to be caught here. A
    // symbolic link is removed itself, not its target.
    if (!fs::exists(fs::symlink_status(path, ec))) fail("Could not remove", path, ENOENT, Access::write);
    fs::remove_all(path, ec);
    failOn(ec, "Could not remove", path, Access::write);
}

void FileManager::moveItem(const std::string& source, const std::string& destination) const {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(source, ec))) fail("Could not move", source, ENOENT, Access::write);
    // Needed because `rename` would silently replace an existing file.
    requireAbsent("Could not move to", destination);
    fs::rename(source, destination, ec);
    if (ec.value() == EXDEV) {  // another file system: copy, then remove the original
        copyItem(source, destination);
        // Reached only if the copy succeeded; `copyItem` throws otherwise and the source stays.
        removeItem(source);
        return;
    }
    failOn(ec, "Could not move", source, Access::write);
}

void FileManager::copyItem(const std::string& source, const std::string& destination) const {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(source, ec))) fail("Could not copy", source, ENOENT, Access::read);
    requireAbsent("Could not copy to", destination);
    // Symbolic links are copied as links, so the copy does not pull in what they point to.
    fs::copy(source, destination, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    failOn(ec, "Could not copy", source, Access::write);
}

std::string FileManager::contentsOfFile(const std::string& path) const {
    std::string why;
    int error = 0;
    std::int64_t size = 0;
    const int fd = BROpenRegularFileDescriptor(path.c_str(), why, &size, &error);
    if (fd < 0) {
        // Only a path that exists but is no regular file needs words of its own.
        if (error == EISDIR || error == EINVAL) refuse("Could not read", path, why, error);
        fail("Could not read", path, error, Access::read);
    }
    std::string text;
    // The size is only a hint to save reallocations. The loop reads until `read` returns 0, so a
    // file that grows or shrinks meanwhile is taken as found.
    text.reserve(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
    char chunk[1 << 14];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved before `close`, which may overwrite `errno`.
            const int readError = errno;
            ::close(fd);
            fail("Could not read", path, readError, Access::read);
        }
        if (n == 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

void FileManager::writeFileAtomically(const std::string& path, std::string_view contents) const {
    URL target = URL::fileURLWithPath(path);
    std::string folder = target.deletingLastPathComponent().path();
    removeStaleTemporaries(folder, target.lastPathComponent());
    std::string temporary;
    int fd = lockedTemporary(folder, target.lastPathComponent(), temporary);
    if (fd < 0) fail("Could not write", path, errno, Access::write);
    try {
        // A replaced file passes on its permission bits, so 0600 stays 0600; a new file gets 0644.
        struct stat existing {};
        ::fchmod(fd, ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644);
        writeAll(fd, contents);
        // The data has to be on disk before the rename, or a crash could leave the target's name
        // on an incomplete file.
        if (::fsync(fd) != 0) throw errno;
        if (temporary.empty()) nameTemporary(fd, folder, target.lastPathComponent(), temporary);
        // The lock is still held here and goes only with the `close` below, so another writer's
        // sweep cannot take the temporary before it is renamed.
        if (::rename(temporary.c_str(), path.c_str()) != 0) throw errno;
        // The temporary name no longer exists after the rename, so the handler must not unlink it.
        temporary.clear();
        const int closed = ::close(fd);
        // Cleared before the result is checked, so that the handler does not close the descriptor
        // a second time.
        fd = -1;
        if (closed != 0) throw errno;
    } catch (int error) {
        // `error` is a copy, so these calls may change `errno` without altering what is reported.
        // A temporary still unnamed has no name to unlink and vanishes with its descriptor.
        if (fd >= 0) ::close(fd);
        if (!temporary.empty()) ::unlink(temporary.c_str());
        fail("Could not write", path, error, Access::write);
    }
    syncFolder(folder);
}

URL FileManager::temporaryDirectory() const { return URL::fileURLWithPath(NSTemporaryDirectory()); }

// Creates the folders it reports and leaves out those it cannot make, so the result may be shorter
// than the search list, or empty.
std::vector<URL> FileManager::urls(NSSearchPathDirectory directory, NSSearchPathDomainMask domainMask) const {
    std::vector<URL> out;
    for (const auto& path : NSSearchPathForDirectoriesInDomains(directory, domainMask, true))
        if (auto url = madeFolder(path)) out.push_back(*url);
    return out;
}

// The argument plays no part: whatever is passed, the folder is the one from
// `sharedContainerDirectory()`, made when missing, and the result is empty if that fails.
std::optional<URL> FileManager::containerURL(const std::string&) const { return madeFolder(sharedContainerDirectory()); }
