#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "persistence/SaveCodec.h"
#include "persistence/SaveFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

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

}  // namespace
}  // namespace lk
