/*
 * Keeps settings in a map of ints and strings that JsonFilePrefs loads once, in its constructor,
 * and writes back only in Save. Setters and deletes work on memory and raise `dirty_` when
 * something changed; Save skips the disk while it is clear and clears it only after the rename, so
 * a failed save is tried again by the next call. A damaged file is set aside before the store
 * starts empty. FakePrefs shares the typed lookups but counts calls instead of touching the disk.
 */
#include "engine/platform/Prefs.h"

#include "engine/platform/FileAside.h"
#include "engine/platform/FileRead.h"
#include "engine/platform/WebStorage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace lk {

namespace {

namespace fs = std::filesystem;

// Nothing is converted: a key that holds the string "5" gives `def`, just as a missing one does.
int GetIntFrom(const PrefsMap& m, const std::string& key, int def) {
    auto it = m.find(key);
    if (it == m.end()) return def;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : def;
}

std::string GetStringFrom(const PrefsMap& m, const std::string& key, const std::string& def) {
    auto it = m.find(key);
    if (it == m.end()) return def;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : def;
}

// Sets a value; true when the stored value changed.
bool SetIn(PrefsMap& m, const std::string& key, PrefsValue value) {
    // Variants of different kinds compare unequal, so replacing the int 1 with the string "1"
    // counts as a change.
    auto it = m.find(key);
    if (it != m.end() && it->second == value) return false;
    m[key] = std::move(value);
    return true;
}

// Reads errno as it is now, so call it before anything else that may set errno.
std::string ErrnoText() {
    return std::strerror(errno);
}

// One write may take only part of the data, so the loop goes on from where it stopped. On false,
// errno still holds the reason for the caller's message.
bool WriteAll(int fd, const std::string& data) {
    const char* p = data.data();
    size_t left = data.size();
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

// Makes a rename durable; best effort, since some file systems refuse fsync on folders.
void SyncFolder(const fs::path& folder) {
    WebStorage::Flush();  // in a browser, durable means in its storage
    // The folder is empty when the preferences path is a bare file name; the file is then in the
    // current folder.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

// ---- JsonFilePrefs ----

JsonFilePrefs::JsonFilePrefs(std::string path, PrefsLogFn log)
    : path_(std::move(path)), log_(std::move(log)) {
    // Runs after `path_` and `log_` are set, because loading may already rename the file and
    // report it.
    Load();
}

void JsonFilePrefs::Report(int level, const std::string& text) const {
    if (log_) log_(level, text);
}

// A file that was kept is a warning. One that could not be moved is an error, since the next save
// that succeeds replaces it.
void JsonFilePrefs::MoveAside(const std::string& why) {
    const std::string bad = SetFileAside(path_, "bad");
    if (!bad.empty())
        Report(1, "Preferences file " + path_ + " " + why + "; moved to " + bad + ", starting empty");
    else
        Report(2, "Preferences file " + path_ + " " + why + " and could not be moved aside (" + ErrnoText() +
                      "); starting empty");
}

// Each early return leaves the map empty and `dirty_` clear, so a Save without changes writes no
// file.
void JsonFilePrefs::Load() {
    RemoveDeadTemporaries(path_);
    std::string text, error;
    FileReadFailure failure = FileReadFailure::None;
    if (!ReadRegularFile(path_, kMaxPrefsFileBytes, text, error, &failure)) {
        if (failure == FileReadFailure::Missing) return;  // first run
        if (failure == FileReadFailure::NotRegular)       // a pipe, a device, a folder: not ours to move
            Report(2, "Preferences path " + path_ + " is not a file");
        else
            MoveAside("could not be read (" + error + ")");
        return;
    }

    // The last argument turns exceptions off: bad text, an empty file included, comes back as a
    // discarded value.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        MoveAside("is not a JSON object");
        return;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const nlohmann::json& v = it.value();
        // Unsigned values are compared as unsigned: 18446744073709551615 read as int64_t would
        // become -1 and seem to fit. 3000000000 is over 2147483647 and falls through to the
        // report.
        if (v.is_number_integer()) {
            // Both signed and unsigned JSON integers; anything outside int is not a value we wrote.
            bool fits = v.is_number_unsigned()
                            ? v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())
                            : v.get<int64_t>() >= std::numeric_limits<int>::min() &&
                                  v.get<int64_t>() <= std::numeric_limits<int>::max();
            if (fits) {
                values_[it.key()] = static_cast<int>(v.get<int64_t>());
                continue;
            }
        } else if (v.is_string()) {
            values_[it.key()] = v.get<std::string>();
            continue;
        }
        // Fractions, booleans, nulls and nested values end here too. Dropping one does not raise
        // `dirty_`, so it stays in the file until a later change is saved.
        Report(1, "Preferences key \"" + it.key() + "\" has an unsupported value; dropped");
    }
}

int JsonFilePrefs::GetInt(const std::string& key, int defaultValue) {
    return GetIntFrom(values_, key, defaultValue);
}

// The |= keeps an earlier unsaved change marked when this call changes nothing. Going from 1 to 2
// and back to 1 still leads to a write.
void JsonFilePrefs::SetInt(const std::string& key, int value) {
    dirty_ |= SetIn(values_, key, value);
}

std::string JsonFilePrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return GetStringFrom(values_, key, defaultValue);
}

void JsonFilePrefs::SetString(const std::string& key, const std::string& value) {
    dirty_ |= SetIn(values_, key, value);
}

bool JsonFilePrefs::HasKey(const std::string& key) {
    return values_.count(key) != 0;
}

void JsonFilePrefs::DeleteKey(const std::string& key) {
    dirty_ |= values_.erase(key) != 0;
}

void JsonFilePrefs::DeleteAll() {
    // Has to come before the clear, which would make the map look unchanged.
    dirty_ |= !values_.empty();
    values_.clear();
}

bool JsonFilePrefs::Save() {
    if (!dirty_) return true;

    // Starts as an object so that an empty map is written as {}; a null would be set aside by the
    // next Load as not an object.
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values_) {
        if (const int* i = std::get_if<int>(&value))
            doc[key] = *i;
        else
            doc[key] = std::get<std::string>(value);
    }
    // Replace rather than throw on invalid UTF-8 in a stored string.
    const std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    const fs::path target(path_);
    const fs::path folder = target.parent_path();
    // The error is not looked at: if the folder is missing, opening the temporary file fails below
    // and reports it.
    std::error_code ec;
    if (!folder.empty()) fs::create_directories(folder, ec);

    // Our own temporary name: a second game on the folder never writes into this one.
    const std::string tmp = path_ + ".tmp-" + std::to_string(::getpid());
    struct stat old;
    // `old` is filled in only when stat succeeds, so its mode is used only under `replacing`.
    const bool replacing = ::stat(path_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    ::unlink(tmp.c_str());
    // Created with no more access than the old file gave, so private settings are not readable
    // even for a moment. The umask may take bits away here; fchmod then sets the exact mode.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                    replacing ? old.st_mode & 0777 : 0644);
    if (fd < 0) {
        Report(2, "Could not write preferences to " + tmp + ": " + ErrnoText());
        return false;
    }
    // Settings kept private stay private.
    bool ok =
        (!replacing || ::fchmod(fd, old.st_mode & 07777) == 0) && WriteAll(fd, text) && ::fsync(fd) == 0;
    // Taken before close can change errno. If only close fails, this stays empty and the report
    // uses the errno of close.
    const std::string writeError = ok ? "" : ErrnoText();
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        Report(2, "Could not write preferences to " + tmp + ": " +
                      (writeError.empty() ? ErrnoText() : writeError));
        ::unlink(tmp.c_str());
        return false;
    }
    // The data was synced before this point, so the name never moves to contents that are not yet
    // on disk.
    if (std::rename(tmp.c_str(), path_.c_str()) != 0) {
        Report(2, "Could not replace preferences file " + path_ + ": " + ErrnoText());
        ::unlink(tmp.c_str());
        return false;
    }
    // `folder` is a path, so this picks the overload above, not the string one from FileAside.h.
    SyncFolder(folder);
    dirty_ = false;
    return true;
}

// ---- FakePrefs ----

int FakePrefs::GetInt(const std::string& key, int defaultValue) {
    return GetIntFrom(values, key, defaultValue);
}

// Counts a set even when the value stays the same, so needless writes by callers show up.
void FakePrefs::SetInt(const std::string& key, int value) {
    ++setCount;
    values[key] = value;
}

std::string FakePrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return GetStringFrom(values, key, defaultValue);
}

void FakePrefs::SetString(const std::string& key, const std::string& value) {
    ++setCount;
    values[key] = value;
}

// A failing save leaves `values` as they are.
bool FakePrefs::Save() {
    ++saveCount;
    return !failSave;
}

}  // namespace lk
