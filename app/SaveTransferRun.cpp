/*
 * Moves a save out of or into a data folder from the command line, as a text code, without
 * starting the game. Export loads the save, encodes it and writes the code to a file or standard
 * output. Import reads and decodes the code first, and only then holds the folder and replaces the
 * save. Messages go to stderr, so standard output carries nothing but the code. The exit code is 0
 * when done, 2 when the folder cannot be held, and 1 for the other failures.
 */
#include "app/Runner.h"
#include "app/SaveTransferText.h"
#include "engine/platform/FileRead.h"
#include "engine/platform/FolderLock.h"
#include "engine/platform/Paths.h"
#include "persistence/SaveFile.h"
#include "persistence/SaveManager.h"
#include "persistence/SaveTransfer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace lk {

namespace {

// The folder given, else the player's own; held for this command alone so that no game writes
// the save while it is read or replaced. Empty, with the reason printed, when it cannot be.
std::string HoldFolder(const RunConfig& config, FolderLock& lock) {
    const std::string dir = config.dataDir.empty() ? DesktopPaths::DefaultDataFolder() : config.dataDir;
    if (dir.empty()) {
        std::fprintf(stderr, "There is no data folder; give one with --data-dir\n");
        return "";
    }
    if (lock.Acquire(dir) == FolderLock::Result::Busy) {
        std::fprintf(stderr, "Lairkeep is running on %s; close it first.\n", dir.c_str());
        return "";
    }
    return dir;
}

std::string SavePath(const std::string& dir) {
    return dir + "/" + SaveManager::kFileName;
}

}  // namespace

int RunExportSave(const RunConfig& config) {
    // Owned here and not in HoldFolder, which returns only the path, so the lock lasts past that
    // call and covers the load.
    FolderLock lock;
    const std::string dir = HoldFolder(config, lock);
    if (dir.empty()) return 2;
    // The save, else its backup: what the game itself would load.
    SaveFile file(SavePath(dir));
    const SaveLoadResult loaded = file.Load();
    if (loaded.source == SaveSource::None) {
        std::fprintf(stderr, "There is no save to export in %s%s\n", dir.c_str(),
                     loaded.damaged ? " (the files there do not read)" : "");
        return 1;
    }
    const std::string code = SaveTransfer::Encode(loaded.text);
    if (code.empty()) {
        std::fprintf(stderr, "The save could not be packed into a code\n");
        return 1;
    }
    // A dash stands for standard output. The code goes out with no newline added, so a pipe
    // receives exactly what Encode returned.
    if (config.exportSave == "-") {
        std::cout << code << std::flush;
    } else {
        std::ofstream out(config.exportSave, std::ios::binary | std::ios::trunc);
        out << code;
        // The stream buffers what it is given, so a full disk may show only once the bytes are
        // pushed out; the test below needs this flush.
        out.flush();
        if (!out) {
            std::fprintf(stderr, "Could not write the save code to %s\n", config.exportSave.c_str());
            return 1;
        }
    }
    const std::string from = loaded.source == SaveSource::Backup ? " (from its backup)" : "";
    std::fprintf(stderr, "Exported the save of %s%s: %s\n", dir.c_str(), from.c_str(),
                 SaveSummaryText(SaveTransfer::Summarise(loaded.entries)).c_str());
    return 0;
}

int RunImportSave(const RunConfig& config) {
    std::string code, error;
    if (config.importSave == "-") {
        code.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else if (!ReadRegularFile(config.importSave, SaveTransfer::kMaxCodeChars, code, error)) {
        std::fprintf(stderr, "Could not read the save code in %s: %s\n", config.importSave.c_str(),
                     error.c_str());
        return 1;
    }
    // Decoding comes before the folder is held or made, so a bad code ends the command with the
    // data folder as it was.
    const SaveCodeRead read = SaveTransfer::Decode(code);
    if (!read.ok) {
        std::fprintf(stderr, "%s Nothing was changed.\n", read.message.c_str());
        return 1;
    }
    FolderLock lock;
    const std::string dir = HoldFolder(config, lock);
    if (dir.empty()) return 2;
    if (!DesktopPaths::EnsureFolder(dir)) {
        std::fprintf(stderr, "The data folder %s cannot be made\n", dir.c_str());
        return 1;
    }
    SaveFile file(SavePath(dir));
    std::string backup, why;
    if (!SaveTransfer::Replace(file, read.saveText, backup, why)) {
        std::fprintf(stderr, "The save was not imported: %s.\n", why.c_str());
        return 1;
    }
    std::fprintf(stderr, "Imported into %s: %s\n", dir.c_str(), SaveSummaryText(read.summary).c_str());
    // A name in backup means the former save was kept, and this line is where the user learns
    // which file to go back to.
    if (!backup.empty()) std::fprintf(stderr, "The game it replaced is kept as %s\n", backup.c_str());
    return 0;
}

}  // namespace lk
