/*
 * Exercises the settings store that keeps integers and strings in a JSON file. Most tests write
 * through one JsonFilePrefs object, call Save, and then open a second object on the same path,
 * which stands for the next start of the game. Others put a damaged, oversized or unusual file at
 * that path first and check what is loaded, what is logged and what is kept aside. The in-memory
 * fake is covered at the end.
 */
#include "engine/platform/Prefs.h"

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/platform/Paths.h"
#include "tests/engine/platform/InChild.h"

#include <sys/stat.h>

namespace lk {
namespace {

namespace fs = std::filesystem;

// Reads in binary so that damaged files compare byte for byte. A file that cannot be opened gives
// an empty string and no error, so existence has to be checked separately where it matters.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces what was there, and the stream is closed on return, so a store opened next sees the
// whole text.
void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

struct LogEntry {
    int level;
    std::string text;
};

// Gives each test a folder of its own and collects what the store logs, so tests can count
// messages by level: 1 for a file or value that was not accepted, 2 for a save that failed.
class JsonFilePrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = DesktopPaths::MakeTempDataFolder();
        ASSERT_FALSE(folder.empty());
        file = fs::path(folder) / "prefs.json";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    PrefsLogFn Logger() {
        // Captures the fixture itself, so a store given this function must not outlive the test.
        return [this](int level, const std::string& text) { log.push_back({level, text}); };
    }
    int Count(int level) const {
        int n = 0;
        for (const auto& e : log) n += e.level == level;
        return n;
    }

    std::string folder;
    fs::path file;
    std::vector<LogEntry> log;
};

TEST_F(JsonFilePrefsTest, ValuesSurviveARestart) {
    {
        JsonFilePrefs prefs(file.string(), Logger());
        EXPECT_FALSE(prefs.HasKey("muted"));
        prefs.SetInt("muted", 1);
        prefs.SetInt("musicMuted", 0);
        prefs.SetInt("low", INT_MIN);
        prefs.SetInt("high", INT_MAX);
        prefs.SetString("abTestGroup", "B");
        prefs.SetString("SaveDataGDPR", "{\"accepted\":true,\n\"note\":\"ä \\\" ✓\"}");
        prefs.SetString("empty", "");
        ASSERT_TRUE(prefs.Save());
    }
    JsonFilePrefs prefs(file.string(), Logger());
    EXPECT_EQ(prefs.GetInt("muted"), 1);
    EXPECT_TRUE(prefs.HasKey("musicMuted"));
    // The default of 7 shows that a stored 0 counts as a value and is not taken for a missing key.
    EXPECT_EQ(prefs.GetInt("musicMuted", 7), 0);
    EXPECT_EQ(prefs.GetInt("low"), INT_MIN);
    EXPECT_EQ(prefs.GetInt("high"), INT_MAX);
    EXPECT_EQ(prefs.GetString("abTestGroup"), "B");
    EXPECT_EQ(prefs.GetString("SaveDataGDPR"), "{\"accepted\":true,\n\"note\":\"ä \\\" ✓\"}");
    EXPECT_TRUE(prefs.HasKey("empty"));
    EXPECT_EQ(prefs.GetString("empty", "x"), "");
    // Neither the first start without a file nor a normal reload is worth a message.
    EXPECT_TRUE(log.empty());
}

TEST_F(JsonFilePrefsTest, ReadingAKeyAsTheOtherKindGivesTheDefault) {
    JsonFilePrefs prefs(file.string());
    prefs.SetInt("n", 5);
    prefs.SetString("s", "12");
    // Kinds are not converted: 5 is not given as text, and the text "12" is not parsed as a
    // number.
    EXPECT_EQ(prefs.GetString("n", "none"), "none");
    EXPECT_EQ(prefs.GetInt("s", -1), -1);
    EXPECT_EQ(prefs.GetInt("missing", 42), 42);
    // A key holds one value of one kind, so setting text replaces the integer instead of standing
    // beside it.
    prefs.SetString("n", "now text");
    EXPECT_EQ(prefs.GetInt("n", -1), -1);
    EXPECT_EQ(prefs.GetString("n"), "now text");
}

TEST_F(JsonFilePrefsTest, DeletionsAreSavedToo) {
    {
        JsonFilePrefs prefs(file.string());
        prefs.SetInt("a", 1);
        prefs.SetInt("b", 2);
        ASSERT_TRUE(prefs.Save());
        // The first Save already put this key in the file, so the second has to write the file
        // without it and not merely add to what is there.
        prefs.DeleteKey("a");
        ASSERT_TRUE(prefs.Save());
    }
    {
        JsonFilePrefs prefs(file.string());
        EXPECT_FALSE(prefs.HasKey("a"));
        EXPECT_EQ(prefs.GetInt("b"), 2);
        prefs.DeleteAll();
        ASSERT_TRUE(prefs.Save());
    }
    JsonFilePrefs prefs(file.string());
    EXPECT_FALSE(prefs.HasKey("b"));
}

TEST_F(JsonFilePrefsTest, SaveReplacesTheFileAndLeavesNoTemporary) {
    // A temporary left by an interrupted save must neither block the next save nor remain after
    // it.
    WriteFile(file.string() + ".tmp", "left over from a crash");
    JsonFilePrefs prefs(file.string());
    prefs.SetInt("muted", 1);
    ASSERT_TRUE(prefs.Save());
    prefs.SetInt("muted", 0);
    ASSERT_TRUE(prefs.Save());

    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    // With exceptions turned off, a parse failure gives a discarded value, which then fails the
    // object check instead of ending the test with a throw.
    const nlohmann::json doc = nlohmann::json::parse(ReadFile(file), nullptr, false);
    ASSERT_TRUE(doc.is_object());
    EXPECT_EQ(doc.value("muted", -1), 0);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"prefs.json"});
}

TEST_F(JsonFilePrefsTest, SaveCreatesMissingFolders) {
    const fs::path nested = fs::path(folder) / "a" / "b" / "prefs.json";
    {
        JsonFilePrefs prefs(nested.string());
        prefs.SetString("k", "v");
        ASSERT_TRUE(prefs.Save());
    }
    JsonFilePrefs prefs(nested.string());
    EXPECT_EQ(prefs.GetString("k"), "v");
}

TEST_F(JsonFilePrefsTest, AFailedSaveReportsItAndKeepsTheValues) {
    // A regular file in the place of a parent folder makes the save fail for every user, whereas a
    // permission bit would not stop root.
    WriteFile(fs::path(folder) / "blocker", "a file where a folder should be");
    const fs::path blocked = fs::path(folder) / "blocker" / "prefs.json";
    JsonFilePrefs prefs(blocked.string(), Logger());
    prefs.SetInt("muted", 1);
    EXPECT_FALSE(prefs.Save());
    EXPECT_EQ(Count(2), 1);
    EXPECT_EQ(prefs.GetInt("muted"), 1);
    // Still unsaved: the next attempt tries again rather than claiming success.
    EXPECT_FALSE(prefs.Save());
}

TEST_F(JsonFilePrefsTest, ACorruptFileIsMovedAsideAndTheStoreStartsEmpty) {
    // The last entry gives its length, 8 bytes, because it begins with a zero byte at which a
    // plain C string would end.
    const std::string corrupt[] = {
        "{\"muted\": 1,",  // cut off mid-write
        "",                // empty
        "[1, 2, 3]",       // not an object
        "42",
        std::string("\x00\xff\xfe junk", 8),
    };
    for (const auto& text : corrupt) {
        SCOPED_TRACE(testing::PrintToString(text));
        log.clear();
        // Frees the first number again, so that each round finds its copy under .bad-1.
        fs::remove(file.string() + ".bad-1");
        WriteFile(file, text);

        JsonFilePrefs prefs(file.string(), Logger());
        EXPECT_FALSE(prefs.HasKey("muted"));
        EXPECT_EQ(Count(1), 1);
        // The damaged file is moved, not copied, while the store is being opened, and so before
        // any Save could overwrite it.
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(ReadFile(file.string() + ".bad-1"), text);

        prefs.SetInt("muted", 0);
        ASSERT_TRUE(prefs.Save());
        EXPECT_EQ(JsonFilePrefs(file.string()).GetInt("muted", -1), 0);
        EXPECT_EQ(ReadFile(file.string() + ".bad-1"), text);  // the damaged copy is kept
    }
}

TEST_F(JsonFilePrefsTest, ValuesOfOtherKindsAreDroppedWithAWarning) {
    // Whole numbers that fit an int and strings are kept. The fraction, the boolean, the number
    // too large for an int and the nested object are dropped one by one, which makes the four
    // warnings counted below.
    WriteFile(file, R"({"a": 1, "b": "x", "c": 1.5, "d": true, "e": 99999999999, "f": {"g": 1}, "h": -3})");
    JsonFilePrefs prefs(file.string(), Logger());
    EXPECT_EQ(prefs.GetInt("a"), 1);
    EXPECT_EQ(prefs.GetString("b"), "x");
    EXPECT_EQ(prefs.GetInt("h"), -3);
    for (const char* key : {"c", "d", "e", "f"}) EXPECT_FALSE(prefs.HasKey(key)) << key;
    EXPECT_EQ(Count(1), 4);
    EXPECT_TRUE(fs::exists(file));  // a readable file stays where it is
}

TEST_F(JsonFilePrefsTest, EachBrokenFileIsKeptUnderANameOfItsOwn) {
    const std::string broken[] = {"{\"muted\": 1,", "[\"second\"]", "third"};
    // Nothing is cleaned up between rounds, so the copies pile up as .bad-1, .bad-2 and .bad-3 in
    // the order the files broke, and no round may overwrite an earlier copy.
    for (const auto& text : broken) {
        WriteFile(file, text);
        JsonFilePrefs prefs(file.string(), Logger());
        prefs.SetInt("muted", 1);
        ASSERT_TRUE(prefs.Save());
    }
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(ReadFile(file.string() + ".bad-" + std::to_string(n)), broken[n - 1]) << n;
}

TEST_F(JsonFilePrefsTest, ASaveKeepsTheModeOfTheFileItReplaces) {
    JsonFilePrefs prefs(file.string(), Logger());
    prefs.SetInt("muted", 1);
    ASSERT_TRUE(prefs.Save());
    // Narrowed after the first save, so the second one has an existing mode to carry over to the
    // file that takes its place.
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    prefs.SetInt("muted", 0);
    ASSERT_TRUE(prefs.Save());
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions and the set-id and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// Settings that are not a file of settings: the game neither blocks nor reads without end, and
// starts with default settings.
TEST_F(JsonFilePrefsTest, SettingsThatAreNoRegularFileOrTooLargeAreNotRead) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        // Whether the file is expected to be moved to .bad-1: the oversized regular file is, the
        // link and the pipe are not.
        bool keptAside;
    };
    const Case cases[] = {
        {"a link to /dev/zero", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); },
         false},
        {"a named pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, false},
        {"settings of more than 1 MB",
         [](const std::string& p) {
             // The text is valid JSON and passes 1048576 bytes by its filler alone, so only its
             // size can be the reason that "muted" is not read.
             WriteFile(p, "{\"muted\": 1, \"note\": \"" + std::string((1 << 20) + 10, 'a') + "\"}");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's pipe, link or kept copy, since any of them would disturb the
        // next one.
        fs::remove_all(folder);
        fs::create_directories(folder);
        c.make(file.string());
        // The body runs in a forked child, whose log and failed expectations would be lost to this
        // process. It therefore checks everything itself and returns a message, which is empty on
        // success; a hang or runaway read comes back as a message too.
        const std::string failure = testing_support::InChild([&]() -> std::string {
            JsonFilePrefs prefs(file.string(), Logger());
            if (prefs.HasKey("muted")) return "the settings were read";
            if (Count(1) + Count(2) == 0) return "nothing was said";
            if (fs::exists(file.string() + ".bad-1") != c.keptAside) return "wrongly kept aside or not";
            return "";
        });
        EXPECT_EQ(failure, "");
    }
}

TEST(FakePrefs, CountsSavesAndCanFail) {
    FakePrefs prefs;
    prefs.SetInt("muted", 1);
    EXPECT_TRUE(prefs.Save());
    prefs.failSave = true;
    EXPECT_FALSE(prefs.Save());
    // Failed attempts are counted as well as successful ones.
    EXPECT_EQ(prefs.saveCount, 2);
    // The fake keeps integers and text apart as the file store does, so asking for text here gives
    // the default.
    EXPECT_EQ(prefs.GetString("muted", "d"), "d");
}

}  // namespace
}  // namespace lk
