#include "engine/platform/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace lk {

namespace {

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    // No usable $HOME (started from a service, say): ask the password database.
    struct passwd pw;
    struct passwd* result = nullptr;
    std::vector<char> buf(16384);
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && result->pw_dir &&
        result->pw_dir[0] == '/')
        return result->pw_dir;
    return "";
}

}  // namespace

bool DesktopPaths::EnsureFolder(const std::string& path) {
    std::string error;
    return EnsureFolder(path, error);
}

bool DesktopPaths::EnsureFolder(const std::string& path, std::string& error) {
    error.clear();
    if (path.empty()) {
        error = "no folder given";
        return false;
    }
    std::error_code made, look;
    std::filesystem::create_directories(path, made);
    if (std::filesystem::is_directory(path, look)) return true;
    // The reason the folder could not be made, not what opening a file in it would say later.
    error = made ? made.message() : (look ? look.message() : std::string("not a folder"));
    return false;
}

std::string DesktopPaths::DefaultDataFolder() {
    std::filesystem::path base;
    // Relative values of XDG_DATA_HOME are invalid and must be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const std::string home = HomeFolder();
        if (home.empty()) return "";
        base = std::filesystem::path(home) / ".local" / "share";
    }
    const std::string folder = (base / "lairkeep").string();
    return EnsureFolder(folder) ? folder : "";
}

std::string DesktopPaths::MakeTempDataFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = (tmp && tmp[0] == '/') ? tmp : "/tmp";
    if (pattern.back() != '/') pattern += '/';
    pattern += "lairkeep-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return "";
    return buf.data();
}

}  // namespace lk
