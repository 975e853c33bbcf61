#include "persistence/SaveFile.h"

#include "engine/core/Log.h"
#include "engine/platform/FileAside.h"
#include "engine/platform/FileRead.h"
#include "engine/platform/Paths.h"
#include "persistence/SaveCodec.h"

#include <atomic>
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

// Writes `text` to `file` (created, truncated) and flushes it to the disk. Leaves no partial file.
// With `mode`, the file gets exactly that mode (the one of the file it is about to replace).
bool WriteDurable(const std::string& file, const std::string& text, int flags, const mode_t* mode,
                  std::string& error) {
    int fd =
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | flags, mode ? *mode & 0777 : 0644);
    if (fd < 0) {
        error = ErrnoText(errno);
        return false;
    }
    bool ok = (!mode || ::fchmod(fd, *mode & 07777) == 0) && WriteAll(fd, text.data(), text.size()) &&
              ::fsync(fd) == 0;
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

// Process and object in a temporary file's name, so that no two writers ever share one.
std::string UniqueSuffix() {
    static std::atomic<unsigned> made{0};
    return std::to_string(::getpid()) + "-" + std::to_string(++made);
}

}  // namespace

SaveFile::SaveFile(std::string path, Log* log) : path_(std::move(path)), log_(log) {
    const std::string suffix = UniqueSuffix();
    tmp_ = path_ + ".tmp-" + suffix;
    backupTmp_ = BackupPath() + ".tmp-" + suffix;
}

void SaveFile::Report(int level, const std::string& text) const {
    if (log_) log_->Write(static_cast<LogLevel>(level), text);
}

bool SaveFile::ReadAll(const std::string& file, std::string& out, bool& missing, std::string& error) {
    FileReadFailure failure = FileReadFailure::None;
    const bool ok = ReadRegularFile(file, kMaxSaveFileBytes, out, error, &failure);
    missing = failure == FileReadFailure::Missing;
    return ok;
}

SaveFile::Read SaveFile::TryRead(const std::string& file, SaveLoadResult& result, std::string& why) {
    bool missing = false;
    std::string text, error;
    if (!ReadAll(file, text, missing, error)) {
        if (missing) return Read::Missing;
        why = "it could not be read (" + error + ")";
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
    RemoveStaleTemps();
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
    if (!PathExists(path_)) return true;  // nothing to keep yet, or the save was set aside
    // A second name for the current save, renamed over the old backup: the save is never missing,
    // and from the second save on there is always a backup, not even gone for an instant.
    ::unlink(backupTmp_.c_str());
    if (::link(path_.c_str(), backupTmp_.c_str()) != 0) {
        // File systems without hard links: a durable copy instead.
        std::string text, error;
        bool missing = false;
        if (!ReadAll(path_, text, missing, error)) {
            if (!missing) Report(1, "Could not keep the backup " + backup + ": " + error);
            return missing;
        }
        struct stat st;
        const bool hasMode = ::stat(path_.c_str(), &st) == 0;
        if (!WriteDurable(backupTmp_, text, O_TRUNC, hasMode ? &st.st_mode : nullptr, error)) {
            Report(1, "Could not keep the backup " + backup + ": " + error);
            return false;
        }
    }
    if (std::rename(backupTmp_.c_str(), backup.c_str()) != 0) {
        Report(1, "Could not replace the backup " + backup + ": " + ErrnoText(errno));
        ::unlink(backupTmp_.c_str());
        return false;
    }
    // A rename between two names of one file does nothing and leaves the first name.
    ::unlink(backupTmp_.c_str());
    return true;
}

bool SaveFile::WriteText(const std::string& text) {
    const std::string folder = FolderOf(path_);
    std::string error;
    if (!DesktopPaths::EnsureFolder(folder, error)) {
        Report(2, "Could not save the game in " + folder + ": " + error);
        return false;
    }
    // The new save keeps the mode of the one it replaces: a private save stays private.
    struct stat old;
    const bool replacing = ::stat(path_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    ::unlink(tmp_.c_str());  // left by a failed save of ours, perhaps with a mode we cannot write
    if (!WriteDurable(tmp_, text, O_TRUNC, replacing ? &old.st_mode : nullptr, error)) {
        Report(2, "Could not save the game to " + tmp_ + ": " + error);
        return false;
    }
    KeepBackup();
    if (std::rename(tmp_.c_str(), path_.c_str()) != 0) {
        Report(2, "Could not replace the save " + path_ + ": " + ErrnoText(errno));
        ::unlink(tmp_.c_str());
        return false;
    }
    SyncFolder(folder);
    return true;
}

void SaveFile::RemoveStaleTemps() const {
    RemoveDeadTemporaries(path_);
    RemoveDeadTemporaries(BackupPath());
}

std::string SaveFile::SetAside(const std::string& file, const std::string& tag) {
    return SetFileAside(file, tag);
}

std::string SaveFile::KeepCopy(const std::string& text, const std::string& tag) {
    std::string error;
    if (!DesktopPaths::EnsureFolder(FolderOf(path_), error)) {
        Report(2, "Could not keep a copy of the save in " + FolderOf(path_) + ": " + error);
        return "";
    }
    for (int n = 1; n < 10000; ++n) {
        const std::string name = path_ + "." + tag + "-" + std::to_string(n);
        if (WriteDurable(name, text, O_EXCL, nullptr, error)) {
            SyncFolder(FolderOf(path_));
            return name;
        }
        if (!PathExists(name)) {
            Report(2, "Could not keep a copy of the save as " + name + ": " + error);
            return "";
        }
    }
    return "";
}

}  // namespace lk
