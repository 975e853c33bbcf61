/*
 * Names, lists and writes the editor's story files. A story's name is reduced to a plain
 * lower-case file name, and a save goes to a temporary file beside the target that is renamed over
 * it only once fully written. A failed write therefore leaves the earlier file as it was and
 * reports the reason in `error`.
 */
#include "story/editor/EditorFiles.h"

#include "engine/platform/FileAside.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace lk {

namespace fs = std::filesystem;

std::string EditorAutosaveFolder(const std::string& dataDir) {
    return (fs::path(dataDir) / "Story" / "Stories").string();
}

std::string EditorAutosavePath(const std::string& dataDir) {
    return (fs::path(EditorAutosaveFolder(dataDir)) / "autosave.auto").string();
}

std::string StoryFileName(const std::string& storyName) {
    std::string stem;
    bool gap = false;
    for (unsigned char c : storyName) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (c == ' ' || c == '_') {
            // A gap is only noted here and written before the next kept character, so blanks at
            // either end vanish and runs become one: " The Old__Mill! " gives the_old_mill.json.
            gap = !stem.empty();
            continue;
        }
        if (!letter && !digit && c != '-') continue;
        if (gap) stem += '_';
        gap = false;
        stem += static_cast<char>(letter ? (c | 0x20) : c);
        if (stem.size() >= kMaxStoryFileStem) break;
    }
    // A gap and a character can be added in one round, which may take the stem one past the limit.
    if (stem.size() > kMaxStoryFileStem) stem.resize(kMaxStoryFileStem);
    if (stem.empty()) stem = "untitled";
    return stem + ".json";
}

std::string StoryFilePath(const std::string& storiesDir, const std::string& storyName) {
    return (fs::path(storiesDir) / StoryFileName(storyName)).string();
}

std::vector<std::string> ListStoryFiles(const std::string& storiesDir) {
    std::vector<std::string> out;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list; an error midway ends it with the names
    // found so far.
    for (fs::directory_iterator it(storiesDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fe;
        if (it->path().extension() == ".json" && it->is_regular_file(fe))
            out.push_back(it->path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

namespace {
bool WriteAll(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

bool WriteFileAtomic(const std::string& path, const std::string& text, std::string& error,
                     const std::function<void()>& beforeRename) {
    // Shared by the whole process, so two saves of the same path at once get different temporary
    // names.
    static std::atomic<unsigned> made{0};
    // Our own temporary name, which RemoveDeadTemporaries knows to clear once we are gone.
    const std::string tmp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++made);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    // Kept now because close may overwrite errno.
    int saved = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        error = std::strerror(saved);
        ::unlink(tmp.c_str());
        return false;
    }
    if (beforeRename) beforeRename();
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename is a change to the folder, which syncing the file does not cover.
    SyncFolder(fs::path(path).parent_path().string());
    return true;
}

}  // namespace lk
