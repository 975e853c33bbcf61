#include "persistence/SaveFile.h"

#include "engine/core/Log.h"
#include "persistence/SaveCodec.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lk {

namespace {

namespace fs = std::filesystem;

std::string ErrnoText(int e) {
    return std::strerror(e);
}

bool WriteAll(int fd, const char* p, size_t left) {
    while (left > 0) {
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

std::string FolderOf(const std::string& path) {
    const std::string folder = fs::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// Makes renames and new names in the folder durable. Some file systems refuse fsync on a folder;
// the rename itself is still atomic there.
void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool Exists(const std::string& file) {
    struct stat st;
    return ::lstat(file.c_str(), &st) == 0;
}

// Writes `text` to `file` (created, truncated) and flushes it to the disk. Leaves no partial file.
bool WriteDurable(const std::string& file, const std::string& text, int flags, std::string& error) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
    if (fd < 0) {
        error = ErrnoText(errno);
        return false;
    }
    bool ok = WriteAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        error = ErrnoText(savedErrno);
        ::unlink(file.c_str());
    }
    return ok;
}

}  // namespace

void SaveFile::Report(int level, const std::string& text) const {
    if (log_) log_->Write(static_cast<LogLevel>(level), text);
}

bool SaveFile::ReadAll(const std::string& file, std::string& out, bool& missing) {
    out.clear();
    missing = false;
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        missing = errno == ENOENT || errno == ENOTDIR;
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        out.reserve(static_cast<size_t>(st.st_size));
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

SaveFile::Read SaveFile::TryRead(const std::string& file, SaveLoadResult& result, std::string& why) {
    bool missing = false;
    std::string text;
    if (!ReadAll(file, text, missing)) {
        if (missing) return Read::Missing;
        why = "it could not be read (" + ErrnoText(errno) + ")";
        return Read::Bad;
    }
    SaveDictionary entries;
    std::vector<std::string> skipped;
    if (!SaveCodec::Decode(text, entries, why, &skipped)) return Read::Bad;
    result.entries = std::move(entries);
    result.text = std::move(text);
    result.skippedKeys = std::move(skipped);
    return Read::Ok;
}

SaveLoadResult SaveFile::Load() {
    SaveLoadResult result;
    std::string why;
    const Read main = TryRead(path_, result, why);
    if (main == Read::Ok) {
        result.source = SaveSource::Main;
        return result;
    }
    if (main == Read::Bad) {
        result.damaged = true;
        // Out of the way, so that the next save can neither keep it as the backup nor replace it.
        std::string aside = SetAside(path_, "unreadable");
        if (!aside.empty()) result.setAside.push_back(aside);
        Report(1, "The save " + path_ + " does not read: " + why + "; it is kept as " +
                      (aside.empty() ? std::string("is (it could not be moved)") : aside));
    }

    std::string backupWhy;
    const std::string backup = BackupPath();
    const Read bak = TryRead(backup, result, backupWhy);
    if (bak == Read::Ok) {
        result.source = SaveSource::Backup;
        Report(1, std::string(main == Read::Missing ? "The save is missing" : "The save does not read") +
                      "; the game goes on from its backup " + backup);
        return result;
    }
    if (bak == Read::Bad) {
        result.damaged = true;
        std::string aside = SetAside(backup, "unreadable");
        if (!aside.empty()) result.setAside.push_back(aside);
        Report(1, "The backup " + backup + " does not read: " + backupWhy);
    }
    if (result.damaged) Report(2, "Neither the save nor its backup reads; starting a new game");
    return result;
}

bool SaveFile::Write(const SaveDictionary& entries) {
    std::vector<std::string> skipped;
    std::string text = SaveCodec::Encode(entries, &skipped);
    for (const auto& k : skipped) Report(2, "Save key is not UTF-8 and was left out: " + k);
    return WriteText(text);
}

bool SaveFile::KeepBackup() {
    const std::string backup = BackupPath();
    if (!Exists(path_)) return true;  // nothing to keep yet, or the save was set aside
    // A second name for the current file: the save itself is never missing, not even for an instant.
    if (::unlink(backup.c_str()) != 0 && errno != ENOENT) {
        Report(1, "Could not replace the backup " + backup + ": " + ErrnoText(errno));
        return false;
    }
    if (::link(path_.c_str(), backup.c_str()) == 0) return true;
    // File systems without hard links: a durable copy instead.
    std::string text;
    bool missing = false;
    std::string error;
    if (!ReadAll(path_, text, missing)) return missing;
    const std::string tmp = backup + ".tmp";
    if (!WriteDurable(tmp, text, O_TRUNC, error) || std::rename(tmp.c_str(), backup.c_str()) != 0) {
        Report(1, "Could not keep the backup " + backup + (error.empty() ? "" : ": " + error));
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

bool SaveFile::WriteText(const std::string& text) {
    const std::string folder = FolderOf(path_);
    std::error_code ec;
    fs::create_directories(folder, ec);

    const std::string tmp = TempPath();
    std::string error;
    if (!WriteDurable(tmp, text, O_TRUNC, error)) {
        Report(2, "Could not save the game to " + tmp + ": " + error);
        return false;
    }
    KeepBackup();
    if (std::rename(tmp.c_str(), path_.c_str()) != 0) {
        Report(2, "Could not replace the save " + path_ + ": " + ErrnoText(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    SyncFolder(folder);
    return true;
}

std::string SaveFile::SetAside(const std::string& file, const std::string& tag) {
    for (int n = 1; n < 10000; ++n) {
        const std::string name = file + "." + tag + "-" + std::to_string(n);
        // link() refuses an existing name, so a kept file is never replaced.
        if (::link(file.c_str(), name.c_str()) == 0) {
            ::unlink(file.c_str());
            SyncFolder(FolderOf(file));
            return name;
        }
        if (errno == EEXIST) continue;
        if (errno == ENOENT) return "";
        // No hard links here: rename to a name that is still free.
        if (Exists(name)) continue;
        if (std::rename(file.c_str(), name.c_str()) == 0) {
            SyncFolder(FolderOf(file));
            return name;
        }
        return "";
    }
    return "";
}

std::string SaveFile::KeepCopy(const std::string& text, const std::string& tag) {
    std::error_code ec;
    fs::create_directories(FolderOf(path_), ec);
    for (int n = 1; n < 10000; ++n) {
        const std::string name = path_ + "." + tag + "-" + std::to_string(n);
        std::string error;
        if (WriteDurable(name, text, O_EXCL, error)) {
            SyncFolder(FolderOf(path_));
            return name;
        }
        if (!Exists(name)) {
            Report(2, "Could not keep a copy of the save as " + name + ": " + error);
            return "";
        }
    }
    return "";
}

}  // namespace lk
