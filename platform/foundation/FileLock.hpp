#pragma once
// An exclusive advisory lock (flock) on a lock file, held while the object lives: how processes
// sharing files take turns at a read-modify-write. Within one process the lock is recursive per
// path, so an update may call another under the same lock; other threads wait for it.
#include <memory>
#include <string>

class FileLock {
public:
    // Waits for the lock, making the lock file (and its folder) when missing. When no lock file
    // can be made (a read-only folder), nothing is locked: `held()` is false and `error()` says why.
    explicit FileLock(const std::string& lockFilePath);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const;
    const std::string& error() const { return error_; }

    struct Entry;

private:
    std::shared_ptr<Entry> entry_;
    std::string error_;
};
