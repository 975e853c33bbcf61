#pragma once
#include <string>

namespace lk {

// Where the desktop build keeps its files.
struct DesktopPaths {
    // $XDG_DATA_HOME/lairkeep, else ~/.local/share/lairkeep, created if missing. Empty when no home folder
    // is known or the folder cannot be created; the caller then falls back to a temporary folder.
    static std::string DefaultDataFolder();
    // A new, empty, private folder under $TMPDIR (or /tmp), for headless runs and tests that must not touch
    // the player's files. Empty on failure. The caller removes it.
    static std::string MakeTempDataFolder();
    // Creates `path` and its parents; true when it exists as a folder afterwards.
    static bool EnsureFolder(const std::string& path);
    // The same; on false, `error` holds the reason the system gave ("Permission denied").
    static bool EnsureFolder(const std::string& path, std::string& error);
};

}  // namespace lk
