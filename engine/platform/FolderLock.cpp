#include "engine/platform/FolderLock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace lk {

FolderLock::Result FolderLock::Acquire(const std::string& folder, std::string* error) {
    Release();
    std::string path = folder.empty() ? "." : folder;
    if (path.back() != '/') path += '/';
    path += kFileName;
    // Never follow a link here, never block on a pipe someone named like the lock.
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | flags, 0644);
    // A folder we may not write can still be locked through a lock file that is already there.
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = ::open(path.c_str(), O_RDONLY | flags);
    if (fd < 0) {
        if (error) *error = path + ": " + std::strerror(errno);
        return Result::Unavailable;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK) return Result::Busy;
        if (error) *error = path + ": " + std::strerror(e);
        return Result::Unavailable;
    }
    fd_ = fd;
    return Result::Held;
}

void FolderLock::Release() {
    if (fd_ < 0) return;
    // Closing drops the lock. The file stays: removing it would let a starting game lock a name
    // that another one is about to replace.
    ::close(fd_);
    fd_ = -1;
}

}  // namespace lk
