/*
 * Runs a registered job in a second copy of the running test program and kills it once its output
 * shows up on disk. The job name and arguments travel in one environment variable, joined by a
 * separator. In the copy, ChildEnvironment finds that variable, looks the job up in the same table
 * and exits, while the parent polls folder listings until a file has changed enough.
 */
#include "brindle/audiofile/testing/BRKilledChild.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

extern char** environ;

namespace BRKilledChild {
namespace {
const char* const kVariable = "BRINDLE_KILLED_CHILD";
constexpr char kSeparator = '\x1f';

// A function-local static exists from its first use, so static initialisers in other files can
// register jobs in any order.
std::map<std::string, Job>& jobs() {
    static std::map<std::string, Job> table;
    return table;
}

// Empty arguments survive: a name followed by one empty argument gives two parts, the name and "".
// An argument must not contain the separator, or it would arrive as two.
std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> parts{""};
    for (char c : text) {
        if (c == kSeparator) parts.emplace_back();
        else parts.back() += c;
    }
    return parts;
}

// In the child: runs the job named in the environment and leaves without running any test.
class ChildEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        const char* value = std::getenv(kVariable);
        if (!value) return;
        auto parts = split(value);
        auto it = jobs().find(parts[0]);
        // _exit ends the child without exit handlers or static destructors. The parent prints the
        // raw wait status, so this code 2 shows as 512 and the code 1 of a job that throws as 256.
        if (it == jobs().end()) _exit(2);
        try {
            it->second(std::vector<std::string>(parts.begin() + 1, parts.end()));
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
};
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new ChildEnvironment);

// A new inode reveals a file replaced by a rename even when the size is the same; a new size
// reveals growth in place.
struct Entry {
    ino_t inode;
    std::uintmax_t size;
    bool operator==(const Entry&) const = default;
};

std::map<std::string, Entry> listing(const std::string& folder) {
    std::map<std::string, Entry> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        struct stat s {};
        if (::stat(e.path().c_str(), &s) == 0 && S_ISREG(s.st_mode))
            out[e.path().filename()] = {s.st_ino, static_cast<std::uintmax_t>(s.st_size)};
    }
    return out;
}
}  // namespace

bool registerJob(const std::string& name, Job job) {
    jobs()[name] = std::move(job);
    return true;
}

bool killWhileWriting(const std::string& name, const std::vector<std::string>& args, const std::string& folder,
                      std::uintmax_t bytes) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string job = name;
    for (const auto& a : args) job += kSeparator + a;
    std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    std::string variable = std::string(kVariable) + "=" + job;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(variable.data());
    env.push_back(nullptr);
    std::string exe = "/proc/self/exe";
    char* argv[] = {exe.data(), filter.data(), nullptr};

    // Taken before the child starts, since a later snapshot could already hold its output and
    // count it as old.
    const auto before = listing(folder);
    // The child's test banner would only clutter the parent's output.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start the child";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ADD_FAILURE() << "the child ended by itself (status " << status << ") before it could be killed";
            return false;
        }
        bool writing = false;
        for (const auto& [file, entry] : listing(folder)) {
            auto old = before.find(file);
            // With 65536 bytes asked for, an old file of 100000 bytes does not count while
            // untouched, but does once its size or inode changes.
            if ((old == before.end() || !(old->second == entry)) && entry.size >= bytes) writing = true;
        }
        if (writing || std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            // Waits until the killed child is gone, so it is reaped and the folder no longer
            // changes under the caller.
            waitpid(pid, &status, 0);
            if (!writing) ADD_FAILURE() << "the child wrote nothing into " << folder;
            return writing;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
}  // namespace BRKilledChild
