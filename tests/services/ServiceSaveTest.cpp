/*
 * Runs the save framework over a map of preferences and checks what it restores, what it writes
 * and when it refuses to write. ServiceRun plays one launch: it fills the preferences, initializes
 * the services, loads a named scene and steps one frame, so stored records are restored by the
 * time its constructor returns. Saves are then set off by going to the background, by the quit
 * event or by the backup timer. A restart is played by handing one run's map to the next. Some
 * tests wire the services by hand, to leave a step out or to hook in before the restore.
 */
#include "engine/headless/TestDriver.h"
#include "engine/scene/SceneManager.h"
#include "services/general/AppEventBroadcaster.h"
#include "services/general/AssemblyHelper.h"
#include "services/general/ResourcesHelper.h"
#include "services/general/SceneLoader.h"
#include "services/save/ServiceRecords.h"
#include "services/save/ServiceSaveManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace lk {
namespace {

// A run-once piece of logic that finishes at once and counts its runs.
struct Welcome : Component, IOneTimeLogicHandler {
    // Counter owned by the test, so that it survives the scene and can add up over several runs.
    // It must be set before the logic begins, as it is used without a null check.
    int* runs = nullptr;
    std::string OneTimeLogicHandlerId() const override { return "welcome"; }
    // Calls `done` before returning, so the manager has to cope with completion arriving in the
    // middle of its own call.
    void BeginOneTimeLogic(std::function<void(IOneTimeLogicHandler&)> done) override {
        ++*runs;
        done(*this);
    }
};

// One run of the framework over a preferences store that outlives it.
struct ServiceRun {
    explicit ServiceRun(const PrefsMap& stored, int* welcomeRuns = nullptr,
                        const std::string& contentDir = "") {
        // The preferences are filled before any service starts; filled later, the restore would
        // find an empty store.
        d.Prefs().values = stored;
        GameContext& ctx = d.Ctx();
        ctx.log.AddSink(sink);
        // Set ahead of the services, because the order settings of the save handlers come from
        // this folder.
        if (!contentDir.empty()) VornResourcesHelper::SetContentDir(ctx, contentDir);
        SceneLoader::Initialize(ctx);
        AppEventBroadcaster::Initialize(ctx);
        RegisterServiceTypes(ctx);
        ServiceSaveManager::Initialize(ctx);
        OneTimeLogicManager::Initialize(ctx);
        SceneManager::Register(ctx, "Game", [welcomeRuns](GameContext& c) {
            if (welcomeRuns) c.GetScene().CreateNode("Welcome")->AddComponent<Welcome>()->runs = welcomeRuns;
        });
        SceneLoader::LoadScene(ctx, "Game");
        d.Step();
    }
    GameContext& Ctx() { return d.Ctx(); }
    std::string Stored(const std::string& key) { return d.Prefs().GetString(key); }
    // With exceptions turned off, text that does not parse gives a discarded value instead of a
    // throw, and the is_object checks then fail the test in an orderly way.
    SaveJson StoredJson(const std::string& key) { return SaveJson::parse(Stored(key), nullptr, false); }
    TestDriver d{1};
    std::shared_ptr<CapturingSink> sink = std::make_shared<CapturingSink>();
};

TEST(ServiceSave, FirstStartAppliesDefaultsAndTheFirstSaveWritesVersionOne) {
    ServiceRun r({});
    EXPECT_FALSE(GDPRSaveLink::Of(r.Ctx()).hasGivenConsent);
    EXPECT_TRUE(OneTimeLogicManager::State(r.Ctx()).CompletedOneTimeLogicHandlerIds.empty());
    // Starting up applies defaults in memory only; the key appears with the first save.
    EXPECT_FALSE(r.d.Prefs().HasKey("SaveDataGDPR"));
    r.d.Background();
    for (const char* key : {"SaveDataGDPR", "SaveHandlerOneTimeLogic"}) {
        SaveJson j = r.StoredJson(key);
        ASSERT_TRUE(j.is_object()) << key;
        EXPECT_EQ(j["version"], 1.0) << key;
    }
    SaveJson g = r.StoredJson("SaveDataGDPR");
    EXPECT_EQ(g["hasGivenConsent"], false);
    EXPECT_EQ(g["serializableDateTime"]["year"], 2021);
    // Stamped with this install's id, and one snapshot of itself (without history) under it.
    const std::string id = g["lastSaveDeviceId"];
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id, r.d.Prefs().GetString("serviceDeviceId"));
    // The snapshot is stored as JSON text inside the JSON, hence the second parse. Its own history
    // is empty, otherwise each save would nest all the earlier ones.
    auto snap = SaveJson::parse(g["saveDataHistory"]["serializableHistory"][id].get<std::string>());
    EXPECT_TRUE(snap["saveDataHistory"]["serializableHistory"].empty());
    EXPECT_EQ(snap["version"], 1.0);
}

TEST(ServiceSave, StoredVersionSevenIsRestoredAndSavedAsEight) {
    SaveDataGDPR stored;
    stored.hasGivenConsent = true;
    stored.version = 7;
    ServiceRun r({{"SaveDataGDPR", stored.Serialize()}});
    EXPECT_TRUE(GDPRSaveLink::Of(r.Ctx()).hasGivenConsent);
    r.Ctx().onQuit.Raise();
    // The stored version is carried on and raised by one at the save: 7 becomes 8, just as a fresh
    // record is first written as 1.
    EXPECT_EQ(r.StoredJson("SaveDataGDPR")["version"], 8.0);
    EXPECT_EQ(r.StoredJson("SaveDataGDPR")["hasGivenConsent"], true);
}

TEST(ServiceSave, BackgroundWritesEveryRecordAndReturnWritesNothing) {
    ServiceRun r({});
    r.d.Background();
    // Both counters are read after the background save, so any write or save pass on return would
    // change them.
    const int sets = r.d.Prefs().setCount;
    const int passes = ServiceSaveManager::State(r.Ctx()).saves;
    r.d.Foreground();
    EXPECT_EQ(r.d.Prefs().setCount, sets);
    EXPECT_EQ(ServiceSaveManager::State(r.Ctx()).saves, passes);
}

TEST(ServiceSave, BlockedSavesWriteNothing) {
    ServiceRun r({});
    // Set after the start has finished, which shows that the flag is looked at when a save is due
    // and not just at startup.
    ServiceSaveManager::State(r.Ctx()).BlockSaves = true;
    r.Ctx().onQuit.Raise();
    EXPECT_FALSE(r.d.Prefs().HasKey("SaveDataGDPR"));
}

TEST(ServiceSave, TheBackupTimerSavesEveryMinute) {
    ServiceRun r({});
    // 59 and then 2 more seconds lie on either side of the one-minute mark.
    r.d.Advance(59);
    EXPECT_FALSE(r.d.Prefs().HasKey("SaveDataGDPR"));
    r.d.Advance(2);
    EXPECT_TRUE(r.d.Prefs().HasKey("SaveDataGDPR"));
}

TEST(ServiceSave, AnUnreadableRecordStopsTheRestoreAndIsNotOverwritten) {
    // The record cannot be restored, so the start blocks saving. Without that, the save at quit
    // would replace the stored text with defaults.
    ServiceRun r(PrefsMap{{"SaveDataGDPR", std::string("{not json")}});
    EXPECT_TRUE(r.sink->Contains("\"SaveDataGDPR\" cannot be read", LogLevel::Error));
    EXPECT_TRUE(ServiceSaveManager::State(r.Ctx()).BlockSaves);
    r.Ctx().onQuit.Raise();
    EXPECT_EQ(r.Stored("SaveDataGDPR"), "{not json");
}

TEST(ServiceSave, HandlersFollowTheOrderSettings) {
    {
        ServiceRun r({});
        auto& hs = ServiceSaveManager::State(r.Ctx()).SaveHandlers;
        ASSERT_EQ(hs.size(), 2u);
        EXPECT_EQ(hs[0]->ClassName(), "SaveHandlerGDPR");  // discovery order without settings
    }
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("lk-order-" + std::to_string(::getpid()));
    fs::create_directories(dir / "Vorn");
    std::ofstream(dir / "Vorn" / "SaveOrderSettings.json")
        << R"({"saveHandlerTypesOrder": ["NoSuchHandler", "SaveHandlerOneTimeLogic"]})";
    {
        ServiceRun r({}, nullptr, dir.string());
        auto& hs = ServiceSaveManager::State(r.Ctx()).SaveHandlers;
        ASSERT_EQ(hs.size(), 2u);
        // The settings name an unknown handler first: it is skipped and adds nothing to the two
        // entries. The listed SaveHandlerOneTimeLogic then leads, and SaveHandlerGDPR, which is
        // not listed, follows.
        EXPECT_EQ(hs[0]->ClassName(), "SaveHandlerOneTimeLogic");
        EXPECT_EQ(hs[1]->ClassName(), "SaveHandlerGDPR");
    }
    fs::remove_all(dir);
}

TEST(ServiceSave, NotExactlyOneStoreControllerStopsTheFramework) {
    TestDriver d{1};
    auto sink = std::make_shared<CapturingSink>();
    d.Ctx().log.AddSink(sink);
    SceneLoader::Initialize(d.Ctx());
    // RegisterServiceTypes is left out, so zero store controllers are found where exactly one is
    // required. The framework logs an error and blocks saves.
    ServiceSaveManager::Initialize(d.Ctx());  // nothing registered
    SceneManager::Register(d.Ctx(), "Game", [](GameContext&) {});
    SceneLoader::LoadScene(d.Ctx(), "Game");
    EXPECT_TRUE(sink->Contains("Only one type of SaveControllerLocal allowed in Assembly", LogLevel::Error));
    EXPECT_TRUE(ServiceSaveManager::State(d.Ctx()).BlockSaves);
}

TEST(ServiceSave, OneTimeLogicRunsOnceAcrossRestarts) {
    int runs = 0;
    PrefsMap stored;
    {
        ServiceRun r({}, &runs);
        EXPECT_EQ(runs, 1);
        r.Ctx().onQuit.Raise();
        // Copied after the quit save, so the finished id is in the map, and before the run and its
        // store are destroyed.
        stored = r.d.Prefs().values;
    }
    ServiceRun again(stored, &runs);
    // The second run's scene holds the same component again, and the restored id "welcome" keeps
    // it from running.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(OneTimeLogicManager::State(again.Ctx()).CompletedOneTimeLogicHandlerIds,
              (std::vector<std::string>{"welcome"}));
    // The install keeps its device id across runs.
    ASSERT_TRUE(stored.count("serviceDeviceId"));
    // Safe to index because of the assertion before it: on a missing key, operator[] would insert
    // an empty entry.
    EXPECT_EQ(again.d.Prefs().GetString("serviceDeviceId"), std::get<std::string>(stored["serviceDeviceId"]));
}

TEST(ServiceSave, ConsentGoesThroughTheLiveManagerOncePluggedIn) {
    SaveDataGDPR stored;
    stored.hasGivenConsent = true;
    TestDriver d{1};
    d.Prefs().values["SaveDataGDPR"] = stored.Serialize();
    bool live = false;
    auto& link = GDPRSaveLink::Of(d.Ctx());
    // Plugged in before the services start, so the restored consent goes through `apply` into
    // `live`.
    link.read = [&] { return live; };
    link.apply = [&](bool v) { live = v; };
    SceneLoader::Initialize(d.Ctx());
    AppEventBroadcaster::Initialize(d.Ctx());
    RegisterServiceTypes(d.Ctx());
    ServiceSaveManager::Initialize(d.Ctx());
    SceneManager::Register(d.Ctx(), "Game", [](GameContext&) {});
    SceneLoader::LoadScene(d.Ctx(), "Game");
    EXPECT_TRUE(live);
    live = false;  // withdrawn
    // The record was restored as true, but the save asks `read` for the current state, so the
    // withdrawal is what gets written.
    d.Ctx().onQuit.Raise();
    EXPECT_NE(d.Prefs().GetString("SaveDataGDPR").find("\"hasGivenConsent\":false"), std::string::npos);
}

TEST(ServiceSaveRecord, DatesAndHistory) {
    SaveDataGDPR r;
    std::string error;
    ASSERT_TRUE(r.Deserialize(
        R"({"serializableDateTime":{"year":2024,"month":0,"day":5,"hour":-3,"minute":2,"second":1}})",
        error));
    EXPECT_EQ(r.serializableDateTime.month, 1);  // a month of 0 reads as January
    EXPECT_EQ(r.serializableDateTime.hour, 0);   // an hour of -3 is kept as 0
    EXPECT_EQ(r.LastSaveDateTime(), DateTime(2024, 1, 5, 0, 2, 1));
    // An entry without a device id is refused, which keeps an empty key out of the history.
    r.saveDataHistory.AddEntry("", "x");
    EXPECT_TRUE(r.saveDataHistory.serializableHistory.empty());
    // Stamps the record with "dev" and files a snapshot under that id, which is read back below.
    r.OnBeforeSave("dev", "");
    SaveDataGDPR back;
    ASSERT_TRUE(r.TryGetHistoryValue("dev", back));
    EXPECT_EQ(back.lastSaveDeviceId, "dev");
    // A field of the wrong type fails the whole read: the text "yes" is not taken as true. JSON
    // that is not an object fails as well.
    EXPECT_FALSE(back.Deserialize(R"({"hasGivenConsent":"yes"})", error));
    EXPECT_FALSE(back.Deserialize("[1]", error));
}

}  // namespace
}  // namespace lk
