#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "persistence/SaveCodec.h"
#include "persistence/SaveFile.h"
#include "tests/engine/platform/InChild.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lk {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A save file in a fresh folder of its own, with the log kept.
class SaveFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = DesktopPaths::MakeTempDataFolder();
        ASSERT_FALSE(folder.empty());
        path = folder + "/Monster1/gameData.txt";
        log.AddSink(sink);
        file = std::make_unique<SaveFile>(path, &log);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    static SaveDictionary Game(int merges) {
        return {{"gold", 1234.5 * merges},
                {"stat_merges", static_cast<double>(merges)},
                {"w0_levelData", std::string("3,2,-1,0,1,-1,-1,4,-1,-1,-1,-1,0,0,1")},
                {"timeLeft", std::string("2021:3:7:14:5:9")},
                {"tutCompleted", true},
                {"zone", int32_t{merges % 7}}};
    }
    // Files beside the save whose names start with the given one.
    std::vector<std::string> Beside(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(folder + "/Monster1"))
            if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().string());
        return out;
    }

    std::string folder, path;
    Log log;
    std::shared_ptr<CapturingSink> sink = std::make_shared<CapturingSink>();
    std::unique_ptr<SaveFile> file;
};

TEST_F(SaveFileTest, FirstLaunchFindsNothingAndReportsNothing) {
    SaveLoadResult r = file->Load();
    EXPECT_EQ(r.source, SaveSource::None);
    EXPECT_FALSE(r.damaged);
    EXPECT_TRUE(r.entries.empty());
    EXPECT_EQ(log.WarningCount() + log.ErrorCount(), 0);
}

TEST_F(SaveFileTest, EachSaveKeepsThePreviousOneAsTheBackup) {
    ASSERT_TRUE(file->Write(Game(1)));
    EXPECT_FALSE(fs::exists(file->BackupPath()));  // nothing before the first
    ASSERT_TRUE(file->Write(Game(2)));
    ASSERT_TRUE(file->Write(Game(3)));
    EXPECT_FALSE(fs::exists(file->TempPath()));

    SaveLoadResult r = file->Load();
    EXPECT_EQ(r.source, SaveSource::Main);
    EXPECT_EQ(r.entries, Game(3));
    EXPECT_EQ(r.text, ReadText(path));
    SaveDictionary backup;
    std::string why;
    ASSERT_TRUE(SaveCodec::Decode(ReadText(file->BackupPath()), backup, why)) << why;
    EXPECT_EQ(backup, Game(2));
}

TEST_F(SaveFileTest, ASaveCutAtAnyByteLoadsTheBackup) {
    ASSERT_TRUE(file->Write(Game(1)));
    ASSERT_TRUE(file->Write(Game(2)));
    const std::string whole = ReadText(path);
    const std::string backup = ReadText(file->BackupPath());
    ASSERT_GT(whole.size(), 100u);
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        WriteText(path, whole.substr(0, cut));
        SaveLoadResult r = file->Load();
        ASSERT_EQ(r.source, SaveSource::Backup);
        EXPECT_EQ(r.entries, Game(1));
        EXPECT_TRUE(r.damaged);
        EXPECT_FALSE(fs::exists(path));  // set aside, so the next save cannot take it for the backup
        ASSERT_EQ(r.setAside.size(), 1u);
        EXPECT_EQ(ReadText(r.setAside[0]), whole.substr(0, cut));
        EXPECT_EQ(ReadText(file->BackupPath()), backup);
        fs::remove(r.setAside[0]);
    }
    EXPECT_EQ(log.ErrorCount(), 0);  // a save that falls back is a warning, not an error
}

TEST_F(SaveFileTest, TheNextSaveAfterAFallBackKeepsTheGoodBackup) {
    ASSERT_TRUE(file->Write(Game(1)));
    ASSERT_TRUE(file->Write(Game(2)));
    WriteText(path, "garbage");
    ASSERT_EQ(file->Load().source, SaveSource::Backup);
    ASSERT_TRUE(file->Write(Game(5)));
    SaveDictionary backup;
    std::string why;
    ASSERT_TRUE(SaveCodec::Decode(ReadText(file->BackupPath()), backup, why)) << why;
    EXPECT_EQ(backup, Game(1));  // not the garbage
    EXPECT_EQ(file->Load().entries, Game(5));
}

TEST_F(SaveFileTest, AMissingSaveWithABackupGoesOnFromTheBackup) {
    ASSERT_TRUE(file->Write(Game(1)));
    ASSERT_TRUE(file->Write(Game(2)));
    fs::remove(path);
    SaveLoadResult r = file->Load();
    EXPECT_EQ(r.source, SaveSource::Backup);
    EXPECT_EQ(r.entries, Game(1));
    EXPECT_FALSE(r.damaged);
}

TEST_F(SaveFileTest, WhenNeitherReadsBothAreSetAsideNeverOverwrittenAndTheGameStartsNew) {
    fs::create_directories(folder + "/Monster1");
    WriteText(path, "first bad");
    WriteText(file->BackupPath(), "bad backup");
    // Names an earlier failure already took stay as they are.
    WriteText(path + ".unreadable-1", "older failure");

    SaveLoadResult r = file->Load();
    EXPECT_EQ(r.source, SaveSource::None);
    EXPECT_TRUE(r.damaged);
    EXPECT_TRUE(sink->Contains("starting a new game", LogLevel::Error));
    EXPECT_EQ(ReadText(path + ".unreadable-1"), "older failure");
    EXPECT_EQ(ReadText(path + ".unreadable-2"), "first bad");
    EXPECT_EQ(ReadText(file->BackupPath() + ".unreadable-1"), "bad backup");
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(file->BackupPath()));

    // The new game's saves leave every set-aside file alone.
    ASSERT_TRUE(file->Write(Game(1)));
    ASSERT_TRUE(file->Write(Game(2)));
    EXPECT_EQ(Beside("gameData.txt.unreadable").size(), 2u);
    EXPECT_EQ(Beside("gameData.txt.bak.unreadable").size(), 1u);
}

TEST_F(SaveFileTest, KeptCopiesTakeTheNextFreeName) {
    EXPECT_EQ(file->KeepCopy("a", "loadfailed"), path + ".loadfailed-1");
    EXPECT_EQ(file->KeepCopy("b", "loadfailed"), path + ".loadfailed-2");
    EXPECT_EQ(ReadText(path + ".loadfailed-1"), "a");
    EXPECT_EQ(ReadText(path + ".loadfailed-2"), "b");
}

TEST_F(SaveFileTest, AFailedWriteLogsAnErrorAndLeavesTheSaveAsItWas) {
    ASSERT_TRUE(file->Write(Game(1)));
    const std::string before = ReadText(path);
    // The temporary file's name is taken by a folder: the write cannot even start.
    fs::create_directories(file->TempPath() + "/blocker");
    EXPECT_FALSE(file->Write(Game(2)));
    EXPECT_TRUE(sink->Contains("Could not save", LogLevel::Error));
    EXPECT_EQ(ReadText(path), before);
    EXPECT_EQ(file->Load().entries, Game(1));
}

TEST_F(SaveFileTest, TwoSaveFilesOnOnePathWriteThroughDifferentTemporaryFiles) {
    SaveFile other(path);
    EXPECT_NE(file->TempPath(), other.TempPath());
    EXPECT_EQ(file->TempPath().rfind(path + ".", 0), 0u);  // beside the save, on the same disk
}

// A game killed mid-save leaves its temporary file; the next start clears those of games that are
// gone and never one of a live process.
TEST_F(SaveFileTest, TemporaryFilesOfGamesThatAreGoneAreRemovedAtStart) {
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) _exit(0);
    int status = 0;
    ASSERT_EQ(::waitpid(gone, &status, 0), gone);
    fs::create_directories(folder + "/Monster1");
    const std::string dead = path + ".tmp-" + std::to_string(gone) + "-1";
    const std::string deadBackup = file->BackupPath() + ".tmp-" + std::to_string(gone) + "-3";
    const std::string older = path + ".tmp";  // the single name of earlier versions
    const std::string live = path + ".tmp-" + std::to_string(::getppid()) + "-1";
    for (const auto& f : {dead, deadBackup, older, live}) WriteText(f, "half a save");
    file->Load();
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_FALSE(fs::exists(deadBackup));
    EXPECT_FALSE(fs::exists(older));
    EXPECT_TRUE(fs::exists(live));
}

// A player who keeps the save private keeps it so: every save takes the mode of the one it
// replaces, and the backup (the previous save itself) has it too.
TEST_F(SaveFileTest, ASaveKeepsTheModeOfTheFileItReplaces) {
    for (mode_t mode : {0600, 0640, 0444}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(file->Write(Game(1)));
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ASSERT_TRUE(file->Write(Game(2)));
        ASSERT_TRUE(file->Write(Game(3)));
        for (const std::string& f : {path, file->BackupPath()}) {
            struct stat st;
            ASSERT_EQ(::stat(f.c_str(), &st), 0) << f;
            EXPECT_EQ(st.st_mode & 07777, mode) << f;
        }
        EXPECT_EQ(file->Load().entries, Game(3));
        fs::remove(path);
        fs::remove(file->BackupPath());
    }
}

// Names under the save folder that are not a save: the game neither blocks on them nor reads
// without end; each is set aside like any unreadable save and the game goes on from the backup.
TEST_F(SaveFileTest, ASaveThatIsNoRegularFileOrTooLargeIsSetAsideWithoutBlocking) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"a link to /dev/zero",
         [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); }},
        {"a named pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"a folder", [](const std::string& p) { fs::create_directories(p + "/inside"); }},
        {"a whole save of more than 1 MB",
         [](const std::string& p) {
             SaveDictionary big = Game(9);
             big["cheatCodes"] = std::string((1 << 20) + 10, 'a');
             WriteText(p, SaveCodec::Encode(big));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder + "/Monster1");
        ASSERT_TRUE(file->Write(Game(1)));
        ASSERT_TRUE(file->Write(Game(2)));
        fs::remove(path);
        c.make(path);
        const std::string failure = testing_support::InChild([&]() -> std::string {
            SaveLoadResult r = file->Load();
            if (r.source != SaveSource::Backup || r.entries != Game(1)) return "the backup was not used";
            if (!r.damaged || r.setAside.size() != 1) return "the save was not set aside";
            struct stat st;
            if (::lstat(path.c_str(), &st) == 0) return "the save's name is still taken";
            if (!file->Write(Game(3))) return "the next save failed";
            if (file->Load().entries != Game(3)) return "the next save does not read";
            return "";
        });
        EXPECT_EQ(failure, "");
    }
}

// A data folder the game may not write: the error names the real cause.
TEST_F(SaveFileTest, AReadOnlyDataFolderIsReportedAsPermissionDenied) {
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    const std::string failure = testing_support::InChild([&]() -> std::string {
        // The superuser writes anywhere: play as an ordinary user.
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return "could not drop root";
        if (file->Write(Game(1))) return "the save was written into a read-only folder";
        if (!sink->Contains("Permission denied", LogLevel::Error)) {
            std::string said;
            for (const auto& line : sink->lines) said += line.text + "\n";
            return "the error does not say Permission denied:\n" + said;
        }
        return "";
    });
    ::chmod(folder.c_str(), 0700);
    EXPECT_EQ(failure, "");
}

}  // namespace
}  // namespace lk
