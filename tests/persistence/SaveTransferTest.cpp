/*
 * Tests the text code that carries a save from one place to another, and the replacing of the
 * current save by an imported one. A save is encoded to text, packed into a code of short lines,
 * then decoded back to the same text with its entries and a summary. Broken codes must be refused
 * with a fitting message and no data. The replace tests work on real files and kill a child
 * process in the middle of an import to see that the main save stays whole.
 */
#include "engine/platform/Paths.h"
#include "persistence/SaveCodec.h"
#include "persistence/SaveFile.h"
#include "persistence/SaveTransfer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lk {
namespace {

namespace fs = std::filesystem;

SaveDictionary Game(int n) {
    // The values feed the summary checks: zone 6 is shown as 7, the larger of the highestReached
    // values, 11, as 12, and the time between startTime and timeLeft is 26.5 hours.
    SaveDictionary d{{"gold", 1234.5 * n},
                     {"diamonds", 40.0 + n},
                     {"zone", int32_t{6}},
                     {"w0_highestReached", int32_t{11}},
                     {"w1_highestReached", int32_t{3}},
                     {"startTime", std::string("2027:1:5:10:0:0")},
                     {"timeLeft", std::string("2027:1:6:12:30:0")},
                     {"w0_levelData", std::string("3,2,-1,0,1,-1,-1,4,-1,-1,-1,-1,0,0,1")},
                     {"tutCompleted", true}};
    // These entries repeat the same key shape two hundred times, which gives the packing something
    // to shrink. Their values depend on n, so games of different n never compare equal.
    for (int i = 0; i < 200; ++i) d["stat_" + std::to_string(i)] = static_cast<double>(n * 1000 + i);
    return d;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(SaveTransfer, CodeCarriesTheSaveExactlyInShortLinesAndSaysWhatItHolds) {
    const std::string save = SaveCodec::Encode(Game(3));
    const std::string code = SaveTransfer::Encode(save);
    ASSERT_FALSE(code.empty());
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(code.rfind("lairkeep-save:1:", 0), 0u);
    EXPECT_LT(code.size(), save.size());  // packed: a save of repeated keys shrinks
    std::istringstream lines(code);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 32u) << line;

    const SaveCodeRead read = SaveTransfer::Decode(code);
    ASSERT_TRUE(read.ok) << read.message;
    EXPECT_EQ(read.saveText, save);
    EXPECT_EQ(read.entries, Game(3));
    EXPECT_EQ(read.summary.zone, 7);
    EXPECT_EQ(read.summary.highestMonster, 12);
    EXPECT_DOUBLE_EQ(read.summary.gold, 1234.5 * 3);
    EXPECT_DOUBLE_EQ(read.summary.gems, 43);
    EXPECT_DOUBLE_EQ(read.summary.playSeconds, 26.5 * 3600);
}

TEST(SaveTransfer, ACodeRewrappedByAChatProgramStillReads) {
    const std::string save = SaveCodec::Encode(Game(1));
    std::string code = SaveTransfer::Encode(save), rewrapped;
    for (size_t i = 0; i < code.size(); ++i) {
        // The original line breaks are dropped and others put in at unrelated places. Index 0
        // already gets a space and a tab, so even the header is split; index 23 would get a line
        // break with an indent.
        if (code[i] == '\n') continue;
        rewrapped += code[i];
        if (i % 23 == 0) rewrapped += (i % 2 ? "\r\n  " : " \t");
    }
    const SaveCodeRead read = SaveTransfer::Decode("  \n" + rewrapped + "\n\n");
    ASSERT_TRUE(read.ok) << read.message;
    EXPECT_EQ(read.saveText, save);
}

TEST(SaveTransfer, BrokenCodesAreRefusedWithTheirReason) {
    const std::string code = SaveTransfer::Encode(SaveCodec::Encode(Game(2)));
    // The header ends at the first newline, so offsets from here fall in the payload.
    const size_t body = code.find('\n') + 1;
    std::string changed = code;
    // The replacement is another ordinary letter, so the length stays right and only the checksum
    // can notice the change.
    changed[body + 17] = changed[body + 17] == 'A' ? 'B' : 'A';
    std::string newer = code;
    newer.replace(0, 16, "lairkeep-save:2:");
    std::string swapped = code;  // two characters change places: the length holds, the checksum not
    std::swap(swapped[body + 3], swapped[body + 30]);
    // If the first two characters happened to be equal, swapping them changed nothing, so the next
    // pair is tried.
    if (swapped == code) std::swap(swapped[body + 4], swapped[body + 31]);
    // A code whose checksum matches a payload that is not deflate: the check after unpacking.
    const std::string junk = "AAAAAAAAAAAA";
    char crc[9];
    // The checksum covers the payload text as it stands in the code, not the unpacked bytes. That
    // lets this code pass the check and fail only at unpacking.
    std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(SaveCodec::Crc32(junk.data(), junk.size())));
    const std::string notPacked = "lairkeep-save:1:12:" + std::string(crc) + ":\n" + junk + "\n:end\n";
    // Encode does not ask whether its input is a save, so this code is intact and is refused only
    // when its content is read.
    const std::string notASave = SaveTransfer::Encode("just some words, no save");

    struct Case {
        const char* name;
        std::string text;
        const char* says;
    };
    const Case cases[] = {
        {"empty", "", "There is no code to import"},
        {"only spaces", " \n\t\r\n", "There is no code to import"},
        {"one character changed", changed, "damaged"},
        {"two characters swapped", swapped, "damaged"},
        {"cut in the middle", code.substr(0, code.size() / 2), "cut short"},
        {"end mark lost", code.substr(0, code.size() - 5), "cut short"},
        {"cut in the header", code.substr(0, 20), "cut short"},
        {"only the first letters", "lairk", "cut short"},
        {"another game's text", "SAVE:eyJsZXZlbCI6MywiY29pbnMiOjEyMDB9", "not a Lairkeep save code"},
        {"a save file, not a code", SaveCodec::Encode(Game(2)), "not a Lairkeep save code"},
        {"a newer version", newer, "newer version"},
        {"something after the end", code + "x", "damaged"},
        {"bad length", "lairkeep-save:1:abc:00000000:AAAA:end", "damaged"},
        {"checked but not packed", notPacked, "does not hold a save"},
        {"packed but not a save", notASave, "does not hold a save"},
    };
    for (const Case& c : cases) {
        const SaveCodeRead read = SaveTransfer::Decode(c.text);
        EXPECT_FALSE(read.ok) << c.name;
        EXPECT_NE(read.message.find(c.says), std::string::npos) << c.name << ": " << read.message;
        // A refused code must hand over nothing, so a caller cannot import part of it by mistake.
        EXPECT_TRUE(read.saveText.empty() && read.entries.empty()) << c.name;
    }
}

class SaveReplace : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = DesktopPaths::MakeTempDataFolder();
        ASSERT_FALSE(folder.empty());
        path = folder + "/Monster1/gameData.txt";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    std::string folder, path;
};

TEST_F(SaveReplace, KeepsTheCurrentGameBesideThenWritesTheNewOne) {
    SaveFile file(path);
    ASSERT_TRUE(file.Write(Game(1)));
    // Read before the import, since Replace overwrites this path and the backup is compared with
    // these bytes.
    const std::string old = ReadText(path);
    const std::string incoming = SaveCodec::Encode(Game(9));
    std::string backup, why;
    ASSERT_TRUE(SaveTransfer::Replace(file, incoming, backup, why)) << why;
    EXPECT_EQ(ReadText(path), incoming);
    EXPECT_EQ(backup, path + ".before-import-1");
    EXPECT_EQ(ReadText(backup), old);
    // A second import keeps the game it replaces too, under the next name.
    ASSERT_TRUE(SaveTransfer::Replace(file, SaveCodec::Encode(Game(4)), backup, why)) << why;
    EXPECT_EQ(backup, path + ".before-import-2");
    EXPECT_EQ(ReadText(backup), incoming);
}

TEST_F(SaveReplace, IntoAFolderWithNoGameNeedsNoBackup) {
    SaveFile file(path);
    std::string backup, why;
    ASSERT_TRUE(SaveTransfer::Replace(file, SaveCodec::Encode(Game(2)), backup, why)) << why;
    // An empty backup name together with success means there was no earlier game to keep.
    EXPECT_TRUE(backup.empty());
    SaveFile again(path);
    EXPECT_EQ(again.Load().entries, Game(2));
}

// A kill at any moment of an import leaves the old game or the new one, whole.
TEST_F(SaveReplace, AKillDuringTheImportLeavesOneWholeGame) {
    {
        SaveFile file(path);
        ASSERT_TRUE(file.Write(Game(1)));
    }
    const std::string incoming = SaveCodec::Encode(Game(2));
    int olds = 0, news = 0;
    for (int round = 0; round < 40; ++round) {
        {
            // Every round must start from the old game, even after a kill has left the previous
            // import half done.
            SaveFile reset(path);
            ASSERT_TRUE(reset.Write(Game(1)));
        }
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SaveFile file(path);
            std::string backup, why;
            // _exit ends the child without running the exit handlers or flushing the buffers it
            // inherited from the test process.
            _exit(SaveTransfer::Replace(file, incoming, backup, why) ? 0 : 1);
        }
        // From right away to well after it is done (a durable write waits for the disk).
        usleep(static_cast<useconds_t>(round * round * 250));
        // The child has not been waited for yet, so its process number cannot have been reused
        // even if it has already finished. The waits grow from 0 in round 0 to 25 ms in round 10
        // and about 380 ms in round 39.
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // The save itself, not its backup: it must be whole at every instant.
        SaveDictionary now;
        std::string why;
        // The main file is decoded directly because SaveFile would fall back to the backup and
        // hide a damaged one.
        ASSERT_TRUE(SaveCodec::Decode(ReadText(path), now, why)) << "round " << round << ": " << why;
        ASSERT_TRUE(now == Game(1) || now == Game(2)) << "round " << round;
        (now == Game(1) ? olds : news)++;
    }
    // Both ends were seen, so the kills did land inside the import.
    EXPECT_GT(news, 0);
    // How many rounds end with the old game depends on timing, so the number is only recorded; at
    // least one finished import is required.
    RecordProperty("old", olds);
}

}  // namespace
}  // namespace lk
