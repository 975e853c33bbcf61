/*
 * Runs the save manager inside a headless scene with a controllable clock and a temporary data
 * folder. Small managers write each load call into a shared journal, so the tests can compare who
 * was loaded, how and in what order, while the saved file is read back from disk to see what was
 * kept. The fixture builds the scene but does not load; a test calls Load itself or lets the first
 * step do it, and saving before that is refused. Time away is observed through the returns list,
 * filled by a subscription made in Build.
 */
#include "engine/headless/TestDriver.h"
#include "engine/platform/Paths.h"
#include "engine/scene/Node.h"
#include "persistence/SaveCodec.h"
#include "persistence/SaveFile.h"
#include "persistence/SaveManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace lk {
namespace {

namespace fs = std::filesystem;

// Who was loaded, how, in what order.
struct Journal {
    std::vector<std::string> calls;
};

// A saved manager that keeps one counter under its own key and writes down every call.
class CounterManager : public Component, public ISaveLoad {
  public:
    std::string key;
    Journal* journal = nullptr;
    // The value tells which path ran: 100 comes from LoadDefault, -1 from a Load that found no
    // usable entry, and other numbers from the file or from the test.
    int32_t value = 0;
    bool throwOnLoad = false;
    int phase = 0;

    void Save(SaveDictionary& d) override { d[key] = value; }
    void Load(const SaveDataWrapper& w) override {
        journal->calls.push_back("Load " + key);
        value = w.LoadData(key, int32_t{-1});
        // The throw comes after the journal entry and the assignment, so a failing manager still
        // shows its place in the load order. LoadDefault ignores the flag, so a new game does not
        // fail.
        if (throwOnLoad) throw std::runtime_error("broken " + key);
    }
    void LoadDefault() override {
        journal->calls.push_back("LoadDefault " + key);
        value = 100;
    }
    int LoadPhase() const override { return phase; }
    std::string TypeName() const override { return "CounterManager"; }
};

// A manager that loads after the others (as the game controller does), without a game: it only
// writes down its calls.
class LateManager : public Component, public ISaveLoad {
  public:
    Journal* journal = nullptr;
    void Save(SaveDictionary& d) override { d["board"] = std::string("1,2"); }
    void Load(const SaveDataWrapper&) override { journal->calls.push_back("Load late"); }
    void LoadDefault() override { journal->calls.push_back("LoadDefault late"); }
    // Phase 1 puts this manager behind the phase 0 ones, although its node is created first.
    int LoadPhase() const override { return 1; }
    std::string TypeName() const override { return "LateManager"; }
};

// A small scene: the late manager first in scene order (on an inactive object), then managers in two places
// of the hierarchy, one of them inactive, and the save manager.
class SaveManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = DesktopPaths::MakeTempDataFolder();
        ASSERT_FALSE(folder.empty());
        // The folder must be known before anything loads or saves, since the save path is built
        // beneath it.
        d.Device().dataFolder = folder;
        ctx.log.AddSink(sink);
        Build();
    }
    void TearDown() override {
        // With an error code, remove_all reports a failure here instead of throwing out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    void Build() {
        Scene& scene = ctx.GetScene();
        Node* board = scene.CreateNode("Board");
        board->SetActive(false);
        late = board->AddComponent<LateManager>();
        late->journal = &journal;
        Node* managers = scene.CreateNode("Managers");
        a = Add(managers->AddChild("A"), "a");
        Node* sleeping = managers->AddChild("Sleeping");
        sleeping->SetActive(false);
        // B is active itself but sits under an inactive parent, so it shows whether managers are
        // collected through sleeping branches.
        b = Add(sleeping->AddChild("B"), "b");
        save = managers->AddChild("SaveManager")->AddComponent<SaveManager>();
        c = Add(scene.CreateNode("Late"), "c");
        subs.Add(SaveManager::OnReturnToGame(ctx), [this](double s, bool first) {
            returns.push_back({s, first});
        });
    }
    CounterManager* Add(Node* n, const std::string& key) {
        auto* m = n->AddComponent<CounterManager>();
        m->key = key;
        m->journal = &journal;
        return m;
    }
    std::string SavePath() const { return folder + "/Monster1/gameData.txt"; }
    void WriteSave(const SaveDictionary& entries) { ASSERT_TRUE(SaveFile(SavePath()).Write(entries)); }
    // Each call opens a new SaveFile, so the result comes from disk and not from anything the save
    // manager holds in memory.
    SaveDictionary ReadSave() const { return SaveFile(SavePath()).Load().entries; }
    static std::string ReadText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::string folder;
    // Must be declared before ctx, which is bound to it during construction. As members are
    // destroyed in reverse, the subscriptions below go before the driver does.
    TestDriver d{3};
    GameContext& ctx = d.Ctx();
    std::shared_ptr<CapturingSink> sink = std::make_shared<CapturingSink>();
    Journal journal;
    LateManager* late = nullptr;
    CounterManager *a = nullptr, *b = nullptr, *c = nullptr;
    SaveManager* save = nullptr;
    Subscriptions subs;
    // Each entry is the seconds away and a flag that is true for a return found while loading and
    // false for one found on coming back to the foreground.
    std::vector<std::pair<double, bool>> returns;
};

TEST_F(SaveManagerTest, FirstLaunchGivesEveryManagerItsNewGameInSceneOrderTheLatePhaseLast) {
    save->Load();
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"LoadDefault a", "LoadDefault b", "LoadDefault c",
                                                       "LoadDefault late"}));
    EXPECT_TRUE(save->gameStarted);
    EXPECT_TRUE(returns.empty());
    EXPECT_FALSE(fs::exists(SavePath()));  // nothing is written before the first save is due
}

TEST_F(SaveManagerTest, TheFirstAutosaveComesTwoMinutesAfterLoading) {
    save->Load();
    // At 119 seconds nothing is written, at 121 the first save exists, and at 241 the second has
    // been made.
    d.Advance(119);
    EXPECT_FALSE(fs::exists(SavePath()));
    d.Advance(2);
    ASSERT_TRUE(fs::exists(SavePath()));
    EXPECT_EQ(SaveManager::Shared(ctx).saves, 1);
    d.Advance(120);
    EXPECT_EQ(SaveManager::Shared(ctx).saves, 2);
    EXPECT_TRUE(sink->Contains("Saving!", LogLevel::Info));
}

TEST_F(SaveManagerTest, ASavedGameLoadsEveryManagerTheLatePhaseLastAndMeasuresTheTimeAway) {
    // The saved moment lies 3600 seconds before the test clock, so exactly that many seconds must
    // be reported as time away.
    DateTime left = d.Clock().now.AddSeconds(-3600);
    WriteSave({{"a", int32_t{1}}, {"b", int32_t{2}}, {"c", int32_t{3}}, {"timeLeft", SaveDateTime(left)}});
    save->Load();
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"Load a", "Load b", "Load c", "Load late"}));
    EXPECT_EQ(a->value, 1);
    EXPECT_EQ(b->value, 2);  // inactive objects are part of the game too
    EXPECT_EQ(c->value, 3);
    ASSERT_EQ(returns.size(), 1u);
    EXPECT_EQ(returns[0].first, 3600);
    EXPECT_TRUE(returns[0].second);
    EXPECT_EQ(save->timeLeft, left);
}

TEST_F(SaveManagerTest, AFileWithoutTheMomentLeftRaisesNoReturn) {
    // Without a timeLeft entry there is nothing to measure from; the managers still load normally.
    WriteSave({{"a", int32_t{1}}});
    save->Load();
    EXPECT_TRUE(returns.empty());
    EXPECT_EQ(a->value, 1);
}

TEST_F(SaveManagerTest, AClockThatReadsBeforeTheSaveCountsNoTimeAway) {
    // A saved moment 5000 seconds ahead gives a negative time away, which must not be raised as a
    // return.
    WriteSave({{"timeLeft", SaveDateTime(d.Clock().now.AddSeconds(5000))}});
    save->Load();
    EXPECT_TRUE(returns.empty());
    // Nor does the same going to the background and coming back with the clock turned back.
    d.Background();
    d.Clock().Set(d.Clock().now.AddSeconds(-900));
    d.Foreground();
    EXPECT_TRUE(returns.empty());
}

TEST_F(SaveManagerTest, SavingBeforeTheLoadIsRefused) {
    EXPECT_FALSE(save->Save());
    // The static route obeys the same rule as the method: before a load it leaves no file.
    // Otherwise the unloaded values could replace a real game.
    SaveManager::ForceSave(ctx);
    EXPECT_FALSE(fs::exists(SavePath()));
}

TEST_F(SaveManagerTest, ASaveWritesEveryManagerAndTheMomentOfSaving) {
    save->Load();
    // Only a and b are changed, so c must be saved with the 100 it got from LoadDefault.
    a->value = 7;
    b->value = 8;
    d.Step(1);
    SaveManager::ForceSave(ctx);
    SaveDictionary s = ReadSave();
    EXPECT_EQ(std::get<int32_t>(s.at("a")), 7);
    EXPECT_EQ(std::get<int32_t>(s.at("b")), 8);
    EXPECT_EQ(std::get<int32_t>(s.at("c")), 100);
    EXPECT_EQ(std::get<std::string>(s.at("board")), "1,2");
    EXPECT_EQ(std::get<std::string>(s.at("timeLeft")), SaveDateTime(d.Clock().now));
}

TEST_F(SaveManagerTest, EachSaveFollowsTheSceneAsItIsNow) {
    // A save remembers whom it found last time; every change to the scene since must show. A
    // second manager of key "a" tells the order: the first in scene order is the one kept.
    save->Load();
    a->value = 7;
    // Saves and reads the file again at each stage; -1 means the key is missing, a value none of
    // the managers here holds.
    auto saved = [&](const std::string& key) {
        d.Step(1);
        SaveManager::ForceSave(ctx);
        SaveDictionary s = ReadSave();
        return s.count(key) ? std::get<int32_t>(s.at(key)) : -1;
    };
    EXPECT_EQ(saved("new"), -1);
    CounterManager* added = Add(ctx.GetScene().CreateNode("New"), "new");
    added->value = 5;
    EXPECT_EQ(saved("new"), 5) << "a manager added";
    CounterManager* twin = Add(ctx.GetScene().CreateNode("Twin"), "a");
    // From here 7 or 9 under key "a" tells which of the two managers came first in the order used
    // for that save.
    twin->value = 9;
    EXPECT_EQ(saved("a"), 7) << "the twin comes last";
    twin->GetNode().SetSiblingIndex(0);
    EXPECT_EQ(saved("a"), 9) << "the twin moved first";
    // Marking a root persistent moves it behind in save order without touching its sibling index,
    // which is why clearing the flag brings the 9 back.
    twin->GetNode().persistent = true;
    EXPECT_EQ(saved("a"), 7) << "the twin's root kept across loads";
    twin->GetNode().persistent = false;
    EXPECT_EQ(saved("a"), 9);
    // c lives in a root that comes after Managers, so as its child the twin again follows the
    // first holder of "a".
    twin->GetNode().SetParent(c->NodePtr());
    EXPECT_EQ(saved("a"), 7) << "the twin moved under the last root";
    added->GetNode().Destroy();
    EXPECT_EQ(saved("new"), -1) << "a manager destroyed";
}

TEST_F(SaveManagerTest, ComingBackAfterMoreThanTwoMinutesRaisesTheReturn) {
    save->Load();
    struct Case {
        double away;
        bool raises;
    };
    // The limit is strict: 120 seconds away stays silent and 121 raises the return.
    for (const Case& k : {Case{120, false}, Case{121, true}, Case{3600, true}}) {
        SCOPED_TRACE(k.away);
        returns.clear();
        // Counted as a difference because the rounds share one save manager. Each trip adds
        // exactly one save, whether or not a return is raised.
        const int savesBefore = SaveManager::Shared(ctx).saves;
        d.AwayFor(k.away);
        EXPECT_EQ(SaveManager::Shared(ctx).saves, savesBefore + 1);  // going away saves
        if (k.raises) {
            ASSERT_EQ(returns.size(), 1u);
            EXPECT_EQ(returns[0].first, k.away);
            EXPECT_FALSE(returns[0].second);
        } else {
            EXPECT_TRUE(returns.empty());
        }
    }
}

TEST_F(SaveManagerTest, ASaveWhileAwayKeepsTheMomentThePlayerLeft) {
    save->Load();
    d.Background();
    // Going to the background fixes this moment. Neither the later save nor the second pause
    // notice may move it, or the 600 seconds already passed would be lost from the time away.
    const DateTime left = save->timeLeft;
    d.Clock().Advance(600);
    SaveManager::ForceSave(ctx);  // an autosave while minimised, say
    EXPECT_EQ(std::get<std::string>(ReadSave().at("timeLeft")), SaveDateTime(left));
    ctx.onApplicationPause.Raise(true);  // a second notice while away
    EXPECT_EQ(save->timeLeft, left);
    const double away = DateTime::SecondsBetween(left, d.Clock().now);
    d.Foreground();
    ASSERT_EQ(returns.size(), 1u);
    EXPECT_EQ(returns[0].first, away);  // all of it, from the first notice
}

TEST_F(SaveManagerTest, QuittingSavesAfterTheManagersSettle) {
    save->Load();
    bool settled = false;
    // The 55 reaches the file only if this event is raised before the last save collects the
    // managers' values.
    subs.Add(SaveManager::Shared(ctx).OnQuitting, [&] {
        settled = true;
        a->value = 55;  // what settles must be in the last save
    });
    ctx.onQuit.Raise();
    EXPECT_TRUE(settled);
    EXPECT_EQ(std::get<int32_t>(ReadSave().at("a")), 55);
}

TEST_F(SaveManagerTest, AManagerThatFailsToLoadIsLoggedTheOthersLoadAndTheFileIsKept) {
    WriteSave({{"a", int32_t{1}}, {"b", int32_t{2}}, {"c", int32_t{3}}});
    // Taken before any save, so the copy made later can be compared with the file byte for byte.
    const std::string original = ReadText(SavePath());
    b->throwOnLoad = true;
    save->Load();
    EXPECT_TRUE(sink->Contains("Exception caught whilst loading: CounterManager", LogLevel::Error));
    EXPECT_TRUE(sink->Contains("broken b", LogLevel::Error));
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"Load a", "Load b", "Load c", "Load late"}));
    EXPECT_EQ(c->value, 3);
    // The failure is remembered after loading, and the first save uses it to put the old file
    // aside before overwriting it. The second save makes no further copy.
    EXPECT_TRUE(save->LoadHadFailures());
    ASSERT_TRUE(save->Save());
    EXPECT_EQ(ReadText(SavePath() + ".loadfailed-1"), original);
    ASSERT_TRUE(save->Save());
    EXPECT_FALSE(fs::exists(SavePath() + ".loadfailed-2"));  // one copy, before the first overwrite
}

// Scene order is Board (late), A, Sleeping/B, Late (c), First, Last; the phases reorder it.
TEST_F(SaveManagerTest, LoadsPhaseByPhaseInSceneOrderInsideEachEvenPastAFailure) {
    for (const bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "a saved game" : "a new game");
        // A driver of its own gives each round an empty scene, free of the managers the fixture
        // has built.
        TestDriver driver{5};
        std::string dataFolder = DesktopPaths::MakeTempDataFolder();
        driver.Device().dataFolder = dataFolder;
        // Whether the file exists decides the path: with it every manager gets Load, without it
        // LoadDefault. The order must be the same in both.
        if (saved) {
            ASSERT_TRUE(SaveFile(dataFolder + "/Monster1/gameData.txt").Write({{"a", int32_t{1}}}));
        }
        Journal calls;
        Scene& scene = driver.Ctx().GetScene();
        auto make = [&](const std::string& node, const std::string& key, int phase) {
            auto* m = scene.CreateNode(node)->AddComponent<CounterManager>();
            m->key = key;
            m->journal = &calls;
            m->phase = phase;
            return m;
        };
        // Nodes are created as late, a, b, c, first, last with phases 1, 0, 1, 0, -1, 2. Sorted by
        // phase and kept in creation order within one, that gives first, a, c, late, b, last. The
        // failure in b must not stop last from loading.
        make("Late", "late", 1);
        make("A", "a", 0);
        CounterManager* broken = make("B", "b", 1);
        broken->throwOnLoad = true;
        make("C", "c", 0);
        make("First", "first", -1);
        make("Last", "last", 2);
        auto* manager = scene.CreateNode("SaveManager")->AddComponent<SaveManager>();
        manager->Load();
        const std::string how = saved ? "Load " : "LoadDefault ";
        EXPECT_EQ(calls.calls, (std::vector<std::string>{how + "first", how + "a", how + "c", how + "late",
                                                         how + "b", how + "last"}));
        if (saved) {
            EXPECT_EQ(driver.Ctx().log.ErrorCount(), 2);  // the manager's type and the exception
            EXPECT_TRUE(manager->LoadHadFailures());
        }
        EXPECT_TRUE(manager->gameStarted);
        std::error_code ec;
        fs::remove_all(dataFolder, ec);
    }
}

TEST_F(SaveManagerTest, AKeyOfAnotherKindLoadsTheDefaultWarnsAndKeepsTheFile) {
    // The entry exists but holds text where the manager asks for an integer. Load still runs and
    // gets its own fallback of -1, not the 100 of a new game.
    WriteSave({{"a", std::string("seven")}, {"c", int32_t{3}}});
    save->Load();
    EXPECT_EQ(a->value, -1);  // the caller's default
    EXPECT_EQ(c->value, 3);
    EXPECT_TRUE(sink->Contains("\"a\"", LogLevel::Warning));
    EXPECT_EQ(ctx.log.ErrorCount(), 0);
    // A wrong kind logs a warning and no error, yet it counts as a reason to keep a copy of the
    // file before the first overwrite.
    ASSERT_TRUE(save->Save());
    EXPECT_TRUE(fs::exists(SavePath() + ".loadfailed-1"));
}

TEST_F(SaveManagerTest, AnUnreadableSaveGoesOnFromTheBackup) {
    WriteSave({{"a", int32_t{1}}});
    // The second write turns the first file into the backup. Once the main file is cut off, the
    // value 1 proves that the backup was read; the main file had held 2.
    WriteSave({{"a", int32_t{2}}});
    std::ofstream(SavePath(), std::ios::trunc) << "{\"format\":\"lairkeep-save\"";
    save->Load();
    EXPECT_EQ(save->LoadedFrom(), SaveSource::Backup);
    EXPECT_EQ(a->value, 1);
    EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

TEST_F(SaveManagerTest, WithNeitherFileReadableTheGameStartsNewWithAnError) {
    // Made by hand because the broken files are written directly, not through SaveFile.
    fs::create_directories(folder + "/Monster1");
    std::ofstream(SavePath()) << "x";
    std::ofstream(SavePath() + ".bak") << "y";
    save->Load();
    EXPECT_EQ(a->value, 100);
    EXPECT_EQ(journal.calls.back(), "LoadDefault late");
    // Losing both files is one logged error, unlike the fallback to a backup, which logs none. The
    // unreadable file is kept under another name.
    EXPECT_EQ(ctx.log.ErrorCount(), 1);
    EXPECT_TRUE(fs::exists(SavePath() + ".unreadable-1"));
}

TEST_F(SaveManagerTest, WithoutADataFolderTheGameRunsButKeepsNothing) {
    d.Device().dataFolder.clear();
    save->Load();
    EXPECT_EQ(a->value, 100);
    // Having no folder is an accepted state: Save answers false and no error is logged.
    EXPECT_FALSE(save->Save());
    EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

TEST_F(SaveManagerTest, TheSceneStartLoadsWhenNobodyDid) {
    // No Load has been called, so this step has to trigger it. The four calls are a, b, c and the
    // late manager; the explicit Load afterwards must add none.
    d.Step(1);
    EXPECT_TRUE(save->gameStarted);
    EXPECT_EQ(journal.calls.size(), 4u);
    save->Load();  // a second load changes nothing
    EXPECT_EQ(journal.calls.size(), 4u);
}

}  // namespace
}  // namespace lk
