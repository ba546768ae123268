/*
 * Works out the temporary, home, documents and shared container folders from environment variables
 * with fallbacks. An empty variable counts as unset. The temporary path is chosen on the first
 * call and kept under a mutex, while the others are worked out anew on each call.
 */
#include "platform/foundation/NSPathUtilities.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace {
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

struct TemporaryFolder {
    std::mutex mutex;
    std::string path;  // without the final "/"
    pid_t owner = 0;
};

TemporaryFolder& temporaryFolder() {
    // Allocated and never destroyed, so the mutex and path remain usable by the exit handler and
    // by code running during static destruction.
    static TemporaryFolder* folder = new TemporaryFolder;
    return *folder;
}

void removeTemporaryFolder() {
    auto& folder = temporaryFolder();
    std::lock_guard lock(folder.mutex);
    // a forked child leaves its parent's folder alone
    if (folder.path.empty() || folder.owner != getpid()) return;
    std::error_code ec;
    std::filesystem::remove_all(folder.path, ec);
}

std::string makeTemporaryFolder() {
    std::string name = program_invocation_short_name && *program_invocation_short_name
                           ? program_invocation_short_name
                           : "brindle";
    for (std::string base : {withoutTrailingSlash(environment("TMPDIR")), std::string("/tmp")}) {
        if (base.empty()) continue;
        std::string pattern = base + "/" + name + "-XXXXXX";
        // mkdtemp replaces the X's in place, so `pattern` then holds the real name. If it fails,
        // for example in an unwritable TMPDIR, the next base is tried.
        if (mkdtemp(pattern.data())) return pattern;
    }
    return "/tmp";
}
}  // namespace

std::string NSTemporaryDirectory() {
    auto& folder = temporaryFolder();
    // Held over both check and creation, so two threads making the first call get the same folder.
    std::lock_guard lock(folder.mutex);
    if (folder.path.empty()) {
        folder.path = makeTemporaryFolder();
        folder.owner = getpid();
        // Reached only while the path is empty, so the handler is registered once.
        std::atexit(removeTemporaryFolder);
    } else {
        // something removed it: make it again rather than hand out a folder that is gone
        std::error_code ec;
        std::filesystem::create_directories(folder.path, ec);
    }
    return folder.path + "/";
}

std::string NSHomeDirectory() {
    std::string home = environment("HOME");
    if (!home.empty()) return withoutTrailingSlash(home);
    // Without HOME the user database is asked; it may have no entry for this user id.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return withoutTrailingSlash(entry->pw_dir);
    return "/";
}

std::string documentsDirectory() {
    std::string dir = withoutTrailingSlash(environment("XDG_DOCUMENTS_DIR"));
    return dir.empty() ? NSHomeDirectory() + "/Documents" : dir;
}

std::string sharedContainerDirectory() {
    std::string dir = withoutTrailingSlash(environment("TESSALINE_CONTAINER"));
    if (!dir.empty()) return dir;
    std::string data = withoutTrailingSlash(environment("XDG_DATA_HOME"));
    return (data.empty() ? NSHomeDirectory() + "/.local/share" : data) + "/Tessaline";
}

std::vector<std::string> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory,
                                                             NSSearchPathDomainMask domainMask, bool expandTilde) {
    if (directory != NSSearchPathDirectory::documentDirectory || domainMask != NSSearchPathDomainMask::userDomainMask)
        return {};
    std::string path = documentsDirectory();
    std::string home = NSHomeDirectory();
    // With home "/home/tester", "/home/tester/Documents" keeps what follows the first 12
    // characters and becomes "~/Documents". The added "/" in the test stops "/home/tester2" from
    // matching.
    if (!expandTilde && home != "/" && path.starts_with(home + "/")) path = std::string("~").append(path, home.size());
    return {path};
}
