#include "engine/headless/TestDriver.h"
#include "engine/ui/Widgets.h"
#include "game/tutorial/BasicTutorialManager.h"
#include "presentation/UIManager.h"
#include "presentation/UIScreen.h"
#include "presentation/tutorial/TutorialRelay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lk {
namespace {

// A manager with three stages that note what they fire, a screen manager with one board object,
// one screen, and a participant that counts the tutorial's start and end. Reset() builds it all
// again in a new game context, for each case of a table.
class Tutorial : public ::testing::Test {
  protected:
    void SetUp() override { Reset(); }
    void Reset() {
        tut = nullptr;
        fired.clear();
        starts = completes = 0;
        driver = std::make_unique<TestDriver>(3);
        GameContext& ctx = Ctx();
        sink = std::make_shared<CapturingSink>();
        ctx.log.AddSink(sink);
        ui = ctx.GetScene().CreateNode("UI")->AddComponent<UIManager>();
        boardObject = ctx.GetScene().CreateNode("BoardObject");
        ui->hideObjects.push_back(boardObject);
        Node* sn = ctx.GetScene().CreateNode("Screen");
        screen = sn->AddComponent<UIScreen>();
        sn->SetActive(false);
        auto* relay = ctx.GetScene().CreateNode("Relay")->AddComponent<TutorialRelay>();
        relay->onStart = [this] { ++starts; };
        relay->onComplete = [this] { ++completes; };
        tut = ctx.GetScene().CreateNode("Tutorial")->AddComponent<BasicTutorialManager>();
        tut->basicTutorialStages.resize(3);
        for (int i = 0; i < 3; ++i) {
            tut->basicTutorialStages[i].onTutorialBegin.actions.push_back(
                [this, i] { fired.push_back("begin " + std::to_string(i)); });
            tut->basicTutorialStages[i].onTutorialEnd.actions.push_back(
                [this, i] { fired.push_back("end " + std::to_string(i)); });
        }
    }
    GameContext& Ctx() { return driver->Ctx(); }
    // Loads the tutorial from saved entries, as the save file would.
    void LoadFrom(const SaveDictionary& entries) {
        SaveDataWrapper data(&entries, &Ctx().log);
        tut->Load(data);
    }
    bool Saved() {
        SaveDictionary out;
        tut->Save(out);
        return std::get<bool>(out.at("tutCompleted"));
    }

    std::unique_ptr<TestDriver> driver;
    std::shared_ptr<CapturingSink> sink;
    UIManager* ui = nullptr;
    Node* boardObject = nullptr;
    UIScreen* screen = nullptr;
    BasicTutorialManager* tut = nullptr;
    std::vector<std::string> fired;
    int starts = 0, completes = 0;
};

TEST_F(Tutorial, ANewGameBeginsItWithScreensLockedAndBoardObjectsHidden) {
    tut->LoadDefault();
    EXPECT_TRUE(tut->Running());
    EXPECT_FALSE(BasicTutorialManager::Completed(Ctx()));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(fired, (std::vector<std::string>{"begin 0"}));
    screen->Open();
    EXPECT_FALSE(screen->IsOpen());
    EXPECT_FALSE(boardObject->ActiveSelf());
    // A panel opening and closing over the board (the new monster) leaves them hidden.
    ui->AddToStack(std::make_unique<UIGenericWrapper>(nullptr, 99));
    ui->RemoveFromStack(99);
    EXPECT_FALSE(boardObject->ActiveSelf());
}

TEST_F(Tutorial, StagesAdvanceOnlyOnTheCurrentStagesReport) {
    struct Case {
        std::vector<int> reports;
        int stage;
        bool completed;
    };
    const Case cases[] = {
        {{}, 0, false},
        {{1}, 0, false},               // the celebration closed before any merge
        {{2}, 0, false},               // a move before any merge
        {{0}, 1, false},               // the first merge
        {{0, 0}, 1, false},            // a merge while the celebration is up does not advance
        {{0, 2}, 1, false},            // nor does a move
        {{0, 1}, 2, false},            // the celebration closed
        {{0, 1, 0}, 2, false},         // a merge during the last stage does not advance
        {{0, 1, 2}, 2, true},          // a fighter on an attack tile ends it
        {{0, 1, 2, 0, 1, 2}, 2, true}  // reports after the end are ignored
    };
    for (const Case& c : cases) {
        Reset();
        tut->LoadDefault();
        for (int r : c.reports) BasicTutorialManager::CompleteStage(Ctx(), r);
        EXPECT_EQ(tut->currentStage, c.stage) << ::testing::PrintToString(c.reports);
        EXPECT_EQ(tut->TutorialCompleted(), c.completed) << ::testing::PrintToString(c.reports);
    }
}

TEST_F(Tutorial, TheLastStageEndsItAndUnlocksTheScreens) {
    tut->LoadDefault();
    for (int stage : {0, 1, 2}) BasicTutorialManager::CompleteStage(Ctx(), stage);
    EXPECT_EQ(fired, (std::vector<std::string>{"begin 0", "end 0", "begin 1", "end 1", "begin 2", "end 2"}));
    EXPECT_TRUE(tut->TutorialCompleted());
    EXPECT_FALSE(tut->Running());
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(boardObject->ActiveSelf());
    screen->Open();
    EXPECT_TRUE(screen->IsOpen());
    for (int stage : {0, 1, 2}) EXPECT_TRUE(sink->Contains("Completing stage " + std::to_string(stage)));
}

TEST_F(Tutorial, SavedAsDoneOnceTheFirstStageIsBehind) {
    tut->LoadDefault();
    EXPECT_FALSE(Saved());
    BasicTutorialManager::CompleteStage(Ctx(), 0);
    EXPECT_TRUE(Saved());  // a player who leaves now does not see it again
    BasicTutorialManager::CompleteStage(Ctx(), 1);
    BasicTutorialManager::CompleteStage(Ctx(), 2);
    EXPECT_TRUE(Saved());
}

TEST_F(Tutorial, LoadRunsItOnlyOverANewBoard) {
    struct Case {
        const char* what;
        SaveDictionary entries;
        bool completed;
    };
    const Case cases[] = {
        {"no key: an older save", {{"w0_levelData", std::string("0,0,0")}}, true},
        {"saved done", {{"tutCompleted", true}}, true},
        {"saved before the first merge",
         {{"tutCompleted", false}, {"w0_levelData", std::string("-1,0,0,0")}},
         false},
        {"a new purse", {{"tutCompleted", false}, {"totalGold", 100.0}}, false},
        {"a level reached", {{"tutCompleted", false}, {"w0_highestReached", int32_t{3}}}, true},
        {"monsters above the first level",
         {{"tutCompleted", false}, {"w0_levelData", std::string("-1,0,2,x")}},
         true},
        {"gold earned", {{"tutCompleted", false}, {"totalGold", 5000.0}}, true},
        {"merges made", {{"tutCompleted", false}, {"stat_merges", 4.0}}, true},
        {"a prestige reset", {{"tutCompleted", false}, {"timesReset", int32_t{1}}}, true},
        {"a flag of another kind", {{"tutCompleted", int32_t{0}}}, true},
    };
    for (const Case& c : cases) {
        Reset();
        LoadFrom(c.entries);
        EXPECT_EQ(tut->TutorialCompleted(), c.completed) << c.what;
        EXPECT_EQ(tut->Running(), !c.completed) << c.what;
        EXPECT_EQ(starts, c.completed ? 0 : 1) << c.what;
        EXPECT_EQ(ui->hideObjects.front()->ActiveSelf(), c.completed) << c.what;
    }
}

TEST_F(Tutorial, NothingHoldsBackWithoutATutorial) {
    tut->GetNode().Destroy();
    driver->Step(1);
    EXPECT_TRUE(BasicTutorialManager::Completed(Ctx()));
    BasicTutorialManager::CompleteStage(Ctx(), 0);  // a report with no tutorial is harmless
}

}  // namespace
}  // namespace lk
