/*
 * Keeps one directory locked through an open descriptor: outside acquire, fd is non-negative
 * exactly while the lock is held, so closing it is the whole release and a second acquire first
 * gives up the earlier directory.
 */
#include "desktop/DataDirectoryLock.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace desktop {

DataDirectoryLock::~DataDirectoryLock() {
    release();
}

DataDirectoryLock::Result DataDirectoryLock::acquire(const std::string& directory,
                                                     std::string& reason) {
    release();
    holder = 0;
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        reason = error.message();
        return Result::Unlockable;
    }
    const std::string path = directory + "/" + kFileName;
    // Opened without O_TRUNC, because until the lock is won the contents are another holder's pid.
    // O_CLOEXEC stops a program started later by exec from inheriting the descriptor, which would
    // keep the lock alive after release.
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        reason = std::strerror(errno);
        return Result::Unlockable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, since pread and close may overwrite errno.
        const int lockError = errno;
        if (lockError == EWOULDBLOCK) {
            char text[32] = {};
            const ssize_t count = ::pread(fd, text, sizeof text - 1, 0);
            if (count > 0) {
                // Parsing stops at the newline, so "4312\n" gives 4312; text with no leading
                // digits leaves holder at 0.
                std::from_chars(text, text + count, holder);
            }
        }
        ::close(fd);
        fd = -1;
        reason = lockError == EWOULDBLOCK ? "in use" : std::strerror(lockError);
        return lockError == EWOULDBLOCK ? Result::InUse : Result::Unlockable;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // The pid only improves the other program's message; the lock holds without it.
    }
    return Result::Held;
}

void DataDirectoryLock::release() {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

} // namespace desktop
