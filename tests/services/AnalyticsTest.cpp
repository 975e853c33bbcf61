/*
 * Writes analytics events to a real file in a temporary folder and reads the lines back as JSON.
 * The tests cover when events are accepted, what a line holds, how the file turns over at its size
 * limit and which progression events the manager refuses. The last one reads the service keys from
 * a settings file and searches the captured log for them.
 */
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/GameContext.h"
#include "services/analytics/AnalyticsFile.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/general/AppServices.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace lk {
namespace {

// Parsing runs with exceptions off, so a malformed line becomes a discarded value in the result
// instead of throwing. The number of entries therefore equals the number of lines, and a caller
// that cares must check is_discarded.
std::vector<nlohmann::json> Lines(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        out.push_back(nlohmann::json::parse(line, nullptr, false));
    return out;
}

class AnalyticsFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ctx.prefs = &prefs;
        ctx.log.AddSink(sink);
    }
    // The folder is made when the fixture is constructed, one for each test, and goes with
    // everything written to it.
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir = DesktopPaths::MakeTempDataFolder();
    std::shared_ptr<CapturingSink> sink = std::make_shared<CapturingSink>();
    // Declared before the context, which keeps a pointer to it, so it is destroyed after the
    // context.
    FakePrefs prefs;
    GameContext ctx{5};
};

TEST_F(AnalyticsFileTest, EachEventIsOneLineOnlyWhileStarted) {
    AnalyticsFile file(ctx, dir);
    file.NewEvent("Before");  // not started: dropped, not kept for later
    file.Initialize();
    file.NewEvent("Vault:OpenVault:Claim_All");
    file.NewEvent("Rating:5_Stars", 5);
    file.NewProgressionEvent(AnalyticsProgressionType::Complete, 12, {"Infection", "Level_3"});
    file.Stop();
    file.NewEvent("After");
    const auto lines = Lines(file.Path());
    // Five events were sent, but the first came before the start and the last after the stop,
    // which leaves three.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(file.Written(), 3);
    for (auto& l : lines) {
        ASSERT_FALSE(l.is_discarded());
        EXPECT_EQ(l["session"], lines[0]["session"]);
        EXPECT_EQ(l["install"].get<std::string>().size(), 16u);
        EXPECT_TRUE(l["time"].is_number());
    }
    EXPECT_EQ(lines[0]["event"], "Vault:OpenVault:Claim_All");
    // A single number given with an event is stored under the name "value" inside "values".
    EXPECT_EQ(lines[1]["values"]["value"], 5.0);
    EXPECT_EQ(lines[2]["values"]["status"], "Complete");
    EXPECT_EQ(lines[2]["values"]["progression"][1], "Level_3");
    // The install id is random, made once and kept.
    EXPECT_EQ(prefs.GetString("installId"), lines[0]["install"]);
}

TEST_F(AnalyticsFileTest, TheFileTurnsOverAtItsLimit) {
    AnalyticsFile file(ctx, dir);
    // Small enough that 30 events cannot fit, so the file must turn over at least once within the
    // loop.
    file.maxBytes = 1000;
    file.Initialize();
    for (int i = 0; i < 30; ++i) file.NewEvent("Monsters:Unlock_" + std::to_string(i));
    const auto older = Lines(dir + "/analytics.1.jsonl");
    const auto newer = Lines(file.Path());
    EXPECT_FALSE(older.empty());
    // The 200 bytes of slack leave room for a line that carries the file past its limit.
    EXPECT_LE(std::filesystem::file_size(file.Path()), 1000u + 200u);
    // The newest event must be in the current file, not in the one that was set aside.
    EXPECT_EQ(newer.back()["event"], "Monsters:Unlock_29");
}

TEST_F(AnalyticsFileTest, ProgressionNeedsOneToThreeValues) {
    std::vector<std::unique_ptr<IAnalyticsPlatform>> platforms;
    auto f = std::make_unique<AnalyticsFile>(ctx, dir);
    // The manager takes ownership below, so a plain pointer is kept to start the file and read its
    // count.
    AnalyticsFile* file = f.get();
    platforms.push_back(std::move(f));
    AnalyticsManager::Initialize(ctx, std::move(platforms));
    file->Initialize();
    // Four values are one too many. The event is logged as an error and not written, which is why
    // the count is 1 after the valid event that follows.
    AnalyticsManager::NewProgressionEvent(ctx, AnalyticsProgressionType::Start, 1, {"a", "b", "c", "d"});
    EXPECT_TRUE(sink->Contains("Cannot submit progression event that doesn't have 1-3 progression values",
                               LogLevel::Error));
    AnalyticsManager::NewProgressionEvent(ctx, AnalyticsProgressionType::Start, 1, {"a"});
    EXPECT_EQ(file->Written(), 1);
}

TEST_F(AnalyticsFileTest, KeysComeFromTheSettingsFileAndAreNeverLogged) {
    // Nothing has been written yet, so this reads a path that does not exist: the keys come back
    // empty and no warning is logged.
    ServiceSettings none = ServiceSettings::Read(ctx, dir + "/services.json");
    EXPECT_TRUE(none.developerKey.empty());
    EXPECT_EQ(ctx.log.WarningCount(), 0) << "an absent file is the usual case";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read.
    std::ofstream(dir + "/services.json") << R"({"developerKey":"DEVKEY123","attributionKey":"ATTRKEY456"})";
    ServiceSettings s = ServiceSettings::Read(ctx, dir + "/services.json");
    EXPECT_EQ(s.developerKey, "DEVKEY123");
    EXPECT_EQ(s.attributionKey, "ATTRKEY456");
    // Opening the file again truncates it, so the keys from the first version are gone and only
    // the broken text is left.
    std::ofstream(dir + "/services.json") << "{broken";
    ServiceSettings bad = ServiceSettings::Read(ctx, dir + "/services.json");
    EXPECT_TRUE(bad.attributionKey.empty());
    // Runs after all three reads, so it also covers whatever was logged about the broken file.
    for (auto& l : sink->lines) {
        EXPECT_EQ(l.text.find("DEVKEY"), std::string::npos);
        EXPECT_EQ(l.text.find("ATTRKEY"), std::string::npos);
    }
}

}  // namespace
}  // namespace lk
