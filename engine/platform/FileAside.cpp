/*
 * Moves a file out of the way under a numbered name, and clears temporary files whose writing
 * process is gone. Setting aside prefers a hard link followed by an unlink, falls back to a
 * rename, and syncs the folder after either so that the new name lasts.
 */
#include "engine/platform/FileAside.h"

#include "engine/platform/WebStorage.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lk {

void SyncFolder(const std::string& folder) {
    WebStorage::Flush();  // in a browser, durable means in its storage
    // An empty folder is what parent_path gives for a bare file name, and means the current
    // directory.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool PathExists(const std::string& file) {
    struct stat st;
    // lstat does not follow links, so a dangling symbolic link still counts as a taken name.
    return ::lstat(file.c_str(), &st) == 0;
}

namespace {

void SyncFolderOf(const std::string& file) {
    SyncFolder(std::filesystem::path(file).parent_path().string());
}

}  // namespace

std::string SetFileAside(const std::string& file, const std::string& tag) {
    for (int n = 1; n < 10000; ++n) {
        // For save.txt and tag bad, the first name tried is save.txt.bad-1, then save.txt.bad-2.
        const std::string name = file + "." + tag + "-" + std::to_string(n);
        // link() refuses an existing name, so a kept file is never replaced.
        if (::link(file.c_str(), name.c_str()) == 0) {
            ::unlink(file.c_str());
            SyncFolderOf(file);
            return name;
        }
        if (errno == EEXIST) continue;
        // The source does not exist, so there is nothing to keep. An empty result means that no
        // file was moved.
        if (errno == ENOENT) return "";
        // No hard links here (or a folder): rename to a name that is still free.
        if (PathExists(name)) continue;
        if (std::rename(file.c_str(), name.c_str()) == 0) {
            SyncFolderOf(file);
            return name;
        }
        return "";
    }
    return "";
}

void RemoveDeadTemporaries(const std::string& file) {
    namespace fs = std::filesystem;
    const fs::path target(file);
    const std::string base = target.filename().string();
    const std::string prefix = base + ".tmp-";
    std::error_code ec;
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // A temporary without a process id has no owner to check, so it is removed at once.
        if (name == base + ".tmp") {
            ::unlink(it->path().c_str());
            continue;
        }
        if (name.rfind(prefix, 0) != 0) continue;
        long pid = 0;
        const char* first = name.data() + prefix.size();
        const char* last = name.data() + name.size();
        const auto [stop, fault] = std::from_chars(first, last, pid);
        // The digits must end the name or be followed by a dash: ".tmp-123" and ".tmp-123-4" both
        // give 123, while ".tmp-12x" is left alone.
        if (fault != std::errc() || stop == first || (stop != last && *stop != '-')) continue;
        // Skips this process's own temporaries. Ids of zero or below must not reach kill, where
        // they stand for groups of processes.
        if (pid <= 0 || pid == ::getpid()) continue;
        // Signal 0 delivers nothing and only tests whether the process exists. Only ESRCH proves
        // it gone; a refusal for lack of permission means it is still running, and its file stays.
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) ::unlink(it->path().c_str());
    }
}

}  // namespace lk
