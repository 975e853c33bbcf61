/*
 * Reads a bounded file in stages: the name is checked with stat, opened without blocking, checked
 * again through the descriptor, then read until it ends or passes the limit. `out` is emptied
 * first and filled only after the last check, so a failed call leaves it empty. Each refusal goes
 * through Fail, which sets the text and the kind together.
 */
#include "engine/platform/FileRead.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lk {

namespace {

bool Fail(std::string& error, FileReadFailure* failure, FileReadFailure kind, std::string why) {
    error = std::move(why);
    if (failure) *failure = kind;
    return false;
}

}  // namespace

bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string& out, std::string& error,
                     FileReadFailure* failure) {
    out.clear();
    error.clear();
    if (failure) *failure = FileReadFailure::None;
    // Look before opening: opening a device can have effects of its own, and a pipe would block.
    struct stat before;
    if (::stat(path.c_str(), &before) != 0) {
        const int e = errno;
        // ENOTDIR means that a parent in the path is not a folder, so nothing can stand at that
        // name either.
        const bool missing = e == ENOENT || e == ENOTDIR;
        return Fail(error, failure, missing ? FileReadFailure::Missing : FileReadFailure::Error,
                    std::strerror(e));
    }
    if (!S_ISREG(before.st_mode))
        return Fail(error, failure, FileReadFailure::NotRegular, "not a regular file");
    // O_NONBLOCK: should the name be swapped for a pipe after the look, opening it still returns.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        return Fail(error, failure, e == ENOENT ? FileReadFailure::Missing : FileReadFailure::Error,
                    std::strerror(e));
    }
    struct stat st;
    // The name may lead to another file by now, so the descriptor is checked too, and the size
    // used below comes from it.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Fail(error, failure, FileReadFailure::NotRegular, "not a regular file");
    }
    const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
    if (st.st_size > 0 && static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ::close(fd);
        return Fail(error, failure, FileReadFailure::TooLarge, tooLarge);
    }
    // One byte more than allowed tells a file that grew while it was read.
    std::string text;
    // The spare byte lets the end show without growing the buffer: for 1500 bytes it holds 1501,
    // the first full read leaves one free, and the next read returns 0.
    text.resize(static_cast<size_t>(st.st_size) < maxBytes ? static_cast<size_t>(st.st_size) + 1
                                                           : maxBytes + 1);
    size_t got = 0;
    for (;;) {
        if (got == text.size()) {
            if (got > maxBytes) break;
            // A full buffer must grow before the next read, since asking for 0 bytes would look
            // like the end of the file. A file reported as 0 bytes starts with 1 and goes to 4098,
            // if the limit allows.
            text.resize(std::min(maxBytes + 1, text.size() * 2 + 4096));
        }
        const ssize_t n = ::read(fd, &text[got], text.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved before close, which may change errno.
            const int e = errno;
            ::close(fd);
            return Fail(error, failure, FileReadFailure::Error, std::strerror(e));
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (got > maxBytes) return Fail(error, failure, FileReadFailure::TooLarge, tooLarge);
    text.resize(got);
    out = std::move(text);
    return true;
}

}  // namespace lk
