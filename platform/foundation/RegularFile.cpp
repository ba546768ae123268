/*
 * Opens a path and judges its kind by the open descriptor rather than by the name, so what was
 * checked is what gets read even if the path is replaced meanwhile. The stream version builds on
 * the descriptor version. On success the caller owns the result and closes it; on failure nothing
 * stays open.
 */
#include "platform/foundation/RegularFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISFIFO(mode)) return "it is a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
    if (S_ISSOCK(mode)) return "it is a socket";
    return "it is not a regular file";
}
}  // namespace

int BROpenRegularFileDescriptor(const char* path, std::string& error, std::int64_t* size, int* errorNumber) {
    int ignored = 0;
    int& number = errorNumber ? *errorNumber : ignored;
    // Reads errno, so it must run straight after the failing call, before the close below can
    // change it.
    auto unreadable = [&] {
        number = errno;
        error = std::string("it cannot be read (") + std::strerror(errno) + ")";
    };
    if (!path) {
        number = EINVAL;
        error = "it has no path";
        return -1;
    }
    // Not blocking, so a FIFO without a writer is seen for what it is instead of hanging here.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) {
            number = ENOENT;
            error = "there is no such file";
        } else {
            unreadable();
        }
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        unreadable();
    } else if (!S_ISREG(st.st_mode)) {
        // No call has failed here, so errno says nothing and the number is chosen by kind.
        number = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        error = kindOf(st.st_mode);
    } else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        unreadable();
    } else {
        // A refusal in this function leaves `size` untouched.
        if (size) *size = st.st_size;
        return fd;
    }
    ::close(fd);
    return -1;
}

std::FILE* BROpenRegularFile(const char* path, std::string& error, std::int64_t* size, int* errorNumber) {
    const int fd = BROpenRegularFileDescriptor(path, error, size, errorNumber);
    if (fd < 0) return nullptr;
    // From here the stream owns the descriptor and fclose closes it; if fdopen fails, it is still
    // ours to close.
    std::FILE* file = fdopen(fd, "rb");
    if (!file) {
        if (errorNumber) *errorNumber = errno;
        error = std::string("it cannot be read (") + std::strerror(errno) + ")";
        ::close(fd);
    }
    return file;
}
