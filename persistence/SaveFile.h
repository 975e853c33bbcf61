#pragma once
#include "persistence/SaveData.h"

#include <string>
#include <vector>

namespace lk {

class Log;

// Where a load found the game.
enum class SaveSource { None, Main, Backup };

struct SaveLoadResult {
    SaveSource source = SaveSource::None;
    SaveDictionary entries;
    std::string text;  // the bytes of the file that loaded, for a copy if managers fail on them
    // Some file was there but could not be read; it has been set aside.
    bool damaged = false;
    std::vector<std::string> setAside;     // the new names of the files set aside
    std::vector<std::string> skippedKeys;  // entries of a kind this version does not know
};

// The save file on disk, written so that a kill or power cut at any instant leaves a whole file:
// the new text goes to a temporary file of this process in the same folder, is flushed to the
// disk, and is renamed over the save, whose previous version has just become "<path>.bak" (by a
// rename over the old backup, so that once two saves exist there is always a backup). Reading
// falls back to the backup, and a file that does not read (not a regular file, over
// kMaxSaveFileBytes, not a save) is moved aside under a new name, never overwritten.
class SaveFile {
  public:
    explicit SaveFile(std::string path, Log* log = nullptr);

    const std::string& Path() const { return path_; }
    std::string BackupPath() const { return path_ + ".bak"; }
    // "<path>.tmp-<process>-<n>": two games, or two objects in one game, never share one.
    const std::string& TempPath() const { return tmp_; }

    // The save, else its backup, else nothing (a new game). Logs a warning when it had to use the
    // backup and an error when there were files but none of them read.
    SaveLoadResult Load();
    // False, with an error logged, when the save could not be made durable; what was on disk stays.
    bool Write(const SaveDictionary& entries);
    bool WriteText(const std::string& text);

    // A copy of `text` beside the save as "<path>.<tag>-N" with the first free N; its name, or
    // empty when it could not be written. Never replaces a file.
    std::string KeepCopy(const std::string& text, const std::string& tag);
    // Moves `file` to "<file>.<tag>-N" with the first free N; its new name, or empty on failure.
    std::string SetAside(const std::string& file, const std::string& tag);

    // Reads a whole save-sized regular file; false when it is missing (`missing` set) or cannot be
    // read, with the reason in `error`.
    static bool ReadAll(const std::string& file, std::string& out, bool& missing, std::string& error);

  private:
    enum class Read { Ok, Missing, Bad };
    Read TryRead(const std::string& file, SaveLoadResult& result, std::string& why);
    bool KeepBackup();
    // Temporary files left by games that were killed mid-save; they are never read.
    void RemoveStaleTemps() const;
    void Report(int level, const std::string& text) const;

    std::string path_;
    std::string tmp_;
    std::string backupTmp_;
    Log* log_ = nullptr;
};

}  // namespace lk
