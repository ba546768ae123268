/*
 * Looks up programs on the PATH and runs them as child processes. start() hands the argument
 * vector to a detached thread, which spawns the child, waits for it and posts the outcome to the
 * main queue. If a recorder is set, it receives the vector instead and success is posted. A mutex
 * guards the recorder.
 */
#include "platform/uikit/DesktopProgram.hpp"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/foundation/DispatchQueue.hpp"

extern char** environ;

namespace {
std::mutex recorderLock;
DesktopProgram::Recorder& recorder() {
    static DesktopProgram::Recorder r;
    return r;
}

// "" when it ran and exited with 0; otherwise what went wrong.
std::string run(const std::vector<std::string>& argv) {
    // These pointers borrow the strings in argv, which must stay alive and unchanged through the
    // spawn. The list needs its closing null, and argv must hold at least the program name.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (const int e = posix_spawnp(&pid, argv[0].c_str(), nullptr, nullptr, args.data(), environ); e != 0)
        return std::string("could not start ") + argv[0] + ": " + std::strerror(e);
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so EINTR just waits again.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return std::string("lost ") + argv[0] + ": " + std::strerror(errno);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    if (WIFEXITED(status)) return argv[0] + " exited with status " + std::to_string(WEXITSTATUS(status));
    return argv[0] + " ended by signal " + std::to_string(WTERMSIG(status));
}
}  // namespace

bool DesktopProgram::onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    // A name with a slash is a path, which a PATH search does not apply to.
    if (!path || program.empty() || program.find('/') != std::string::npos) return false;
    const std::string all(path);
    std::size_t start = 0;
    // The <= lets an empty last entry count. An empty entry means the current folder:
    // "/bin::/usr/bin" is tried as "/bin", "." and "/usr/bin".
    while (start <= all.size()) {
        const std::size_t end = std::min(all.find(':', start), all.size());
        const std::string dir = end > start ? all.substr(start, end - start) : ".";
        const std::string candidate = dir + "/" + program;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

void DesktopProgram::start(std::vector<std::string> argv, std::function<void(const std::string&)> done) {
    if (!done) done = [](const std::string&) {};
    {
        // The recorder runs with this lock held, so it must not call start() or setRecorder()
        // itself.
        std::lock_guard lock(recorderLock);
        if (recorder()) {
            recorder()(argv);
            // Queued rather than called directly, so callers see the same order of events as with
            // a real program.
            DispatchQueue::main().async([done = std::move(done)] { done({}); });
            return;
        }
    }
    // Waiting for the child blocks, hence a thread of its own. It owns its copies of the arguments
    // and callback, because start() returns at once.
    std::thread([argv = std::move(argv), done = std::move(done)]() mutable {
        std::string problem = run(argv);
        DispatchQueue::main().async([done = std::move(done), problem = std::move(problem)] { done(problem); });
    }).detach();
}

void DesktopProgram::setRecorder(Recorder r) {
    std::lock_guard lock(recorderLock);
    recorder() = std::move(r);
}
