/*
 * Takes two locks in order: a recursive mutex for the threads of this process, then a `flock`
 * against other processes. Both belong to an `Entry` shared by all locks with the same path text,
 * and `turn` guards its `depth` and `fd`. Only the outermost lock opens and closes the descriptor;
 * nested ones just count.
 */
#include "platform/foundation/FileLock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

struct FileLock::Entry {
    std::recursive_mutex turn;  // threads of this process
    int depth = 0;
    int fd = -1;
};

namespace {
std::shared_ptr<FileLock::Entry> entryFor(const std::string& path) {
    static std::mutex guard;
    static std::map<std::string, std::shared_ptr<FileLock::Entry>> entries;
    std::lock_guard lock(guard);
    auto& entry = entries[path];
    if (!entry) entry = std::make_shared<FileLock::Entry>();
    return entry;
}
}  // namespace

FileLock::FileLock(const std::string& lockFilePath) : entry_(entryFor(lockFilePath)) {
    entry_->turn.lock();
    if (entry_->depth++ > 0) return;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(lockFilePath).parent_path(), ec);
    entry_->fd = ::open(lockFilePath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // A lock file that may be read but not written still serves, since `flock` also works on a
    // descriptor opened for reading.
    if (entry_->fd < 0) entry_->fd = ::open(lockFilePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (entry_->fd < 0) {
        error_ = "Could not open the lock file \u201c" + lockFilePath + "\u201d: " + std::strerror(errno);
        return;
    }
    while (::flock(entry_->fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        error_ = "Could not lock \u201c" + lockFilePath + "\u201d: " + std::strerror(errno);
        ::close(entry_->fd);
        entry_->fd = -1;
        return;
    }
}

// Must run on the thread that made the object, because that thread owns `turn`. The descriptor is
// closed before `turn` is released, so the next thread finds `fd` cleared.
FileLock::~FileLock() {
    if (--entry_->depth == 0 && entry_->fd >= 0) {
        ::close(entry_->fd);  // releases the flock
        entry_->fd = -1;
    }
    entry_->turn.unlock();
}

bool FileLock::held() const { return entry_->fd >= 0; }
