#include "platform/foundation/FileLock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "platform/foundation/NSPathUtilities.hpp"
#include "platform/foundation/UUID.hpp"

namespace {
// Whether another process could take the lock on `path` now.
bool freeForAnotherProcess(const std::string& path) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(path.c_str(), O_RDWR);
        ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
}  // namespace

TEST(FileLock, HoldsOtherProcessesAndThreadsOffAndNestsWithinOne) {
    const std::string folder = NSTemporaryDirectory() + UUID().uuidString();
    const std::string path = folder + "/sub/state.lock";
    std::atomic<bool> otherHad{false};
    std::thread other;
    {
        FileLock outer(path);  // makes the folder and the file
        ASSERT_TRUE(outer.held()) << outer.error();
        EXPECT_FALSE(freeForAnotherProcess(path));
        {
            FileLock inner(path);  // the same thread again: no wait
            EXPECT_TRUE(inner.held());
        }
        EXPECT_FALSE(freeForAnotherProcess(path));  // still the outer's
        other = std::thread([&] {
            FileLock mine(path);
            otherHad = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(otherHad.load());
    }
    other.join();
    EXPECT_TRUE(otherHad.load());
    EXPECT_TRUE(freeForAnotherProcess(path));

    // Where no lock file can be made, nothing is locked and it says why.
    std::filesystem::permissions(folder + "/sub", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (::geteuid() != 0) {
        FileLock none(folder + "/sub/other.lock");
        EXPECT_FALSE(none.held());
        EXPECT_NE(none.error().find("other.lock"), std::string::npos);
    }
    std::filesystem::permissions(folder + "/sub", std::filesystem::perms::owner_all);
    std::filesystem::remove_all(folder);
}
