/*
 * Checks what gold a player is owed after time away and how it reaches the balance. Return raises
 * the save manager's return event; the handler turns the seconds into gold and either pays at once
 * or keeps the amount pending, waits for a clear board and opens the welcome-back card, which pays
 * when collected or closed. The fixture sets the income to 10 gold a second and empties the purse,
 * so balances can be worked out by hand. TimeAwaySaved adds a save manager and a temporary folder,
 * so that the event comes from the clock and the file instead.
 */
#include "engine/anim/Particles.h"
#include "engine/headless/TestDriver.h"
#include "engine/platform/Paths.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/TimeSinceAwayHandler.h"
#include "persistence/SaveFile.h"
#include "persistence/SaveManager.h"
#include "presentation/UIManager.h"
#include "presentation/UIScreen.h"
#include "presentation/UiKit.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace lk {
namespace {

namespace fs = std::filesystem;

TEST(TimeAwayCredit, FullBelowEightHoursThenEverLess) {
    struct Case {
        double hours;
        double credit;
    };
    // Below eight hours each second counts: 7.99 h is 28764 s. From eight hours the credit closes
    // in on 36000, being 450 short at 8 h and 225 short at 10 h.
    const Case cases[] = {
        {0.5, 1800},
        {7.99, 28764},
        {8, 35550},
        {10, 35775},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hours);
        EXPECT_NEAR(TimeSinceAwayHandler::CreditedSeconds(c.hours * 3600), c.credit, 1e-6);
    }
    const double day = TimeSinceAwayHandler::CreditedSeconds(24 * 3600);
    EXPECT_NEAR(day, 35998, 1);
    EXPECT_LT(day, 36000);
    double last = 0;
    for (double h = 8; h < 24 * 30; h += 0.25) {
        const double c = TimeSinceAwayHandler::CreditedSeconds(h * 3600);
        EXPECT_GE(c, last) << h;
        // Never ten full hours; past two days the sum only rounds to them.
        if (h <= 48) {
            EXPECT_LT(c, 36000) << h;
        } else {
            EXPECT_LE(c, 36000) << h;
        }
        last = c;
    }
}

TEST(TimeAwayCredit, TextsOfHowLongThePlayerWasAway) {
    EXPECT_EQ(TimeSinceAwayHandler::AwayText(45), "45s");
    // At 25 min the 5 s are dropped; hours bring their minutes along and days their hours, so the
    // last case loses its extra minute.
    EXPECT_EQ(TimeSinceAwayHandler::AwayText(25 * 60 + 5), "25m");
    EXPECT_EQ(TimeSinceAwayHandler::AwayText(10 * 3600), "10h 0m");
    EXPECT_EQ(TimeSinceAwayHandler::AwayText(2 * 86400 + 4 * 3600 + 60), "2d 4h");
}

// The handler with its welcome-back card, a currency controller, another card to stand in the
// way, and a fixed income.
class TimeAway : public ::testing::Test {
  public:
    void SetUp() override {
        Scene& scene = ctx.GetScene();
        Node* managers = scene.CreateNode("Managers");
        ui = managers->AddChild("UIManager")->AddComponent<UIManager>();
        currency = managers->AddChild("CurrencyController")->AddComponent<CurrencyController>();
        Node* canvas = scene.CreateNode("Canvas");
        Node* screens = canvas->AddChild("Screens");
        handler = TimeSinceAwayHandler::Build(ctx, managers, screens);
        other = ui::Card(screens, "Other", "Other", {600, 600}).screen;
        currency->LoadDefault();
        // Taking away whatever LoadDefault gave makes Gold equal to what the handler has paid.
        currency->AddCurrency(-currency->CurrentGold(), CurrencyType::Gold);
        handler->goldPerSecond = [this] { return gps; };
        ctx.playSound = [this](const std::string& key, float volume) { sounds.emplace_back(key, volume); };
        subs.Add(TimeSinceAwayHandler::OnCompleteFlow(ctx), [this] { ++completed; });
        d.Step(1);
    }
    // Stands in for the save manager: seconds is the length of the absence, and first marks the
    // opening of the game rather than a return to a running one.
    void Return(double seconds, bool first = false) {
        SaveManager::OnReturnToGame(ctx).Raise(seconds, first);
    }
    double Gold() const { return currency->CurrentGold(); }
    bool ScreenOpen() { return handler->screen->IsOpen(); }
    double Paid() { return TimeSinceAwayHandler::Shared(ctx).paidThisRun; }

    TestDriver d{8};
    // Bound to the driver's context, so d must be declared before it. subs comes last and is
    // therefore destroyed first, while the context is still there.
    GameContext& ctx = d.Ctx();
    UIManager* ui = nullptr;
    CurrencyController* currency = nullptr;
    TimeSinceAwayHandler* handler = nullptr;
    UIScreen* other = nullptr;
    double gps = 10;
    int completed = 0;
    std::vector<std::pair<std::string, float>> sounds;
    Subscriptions subs;
};

TEST_F(TimeAway, AShortAbsenceIsPaidInFullAtOnce) {
    Return(200);
    EXPECT_DOUBLE_EQ(Gold(), 2000);
    d.Advance(2);
    EXPECT_FALSE(ScreenOpen());
    EXPECT_DOUBLE_EQ(Paid(), 2000);
}

TEST_F(TimeAway, TheFirstOpeningPaysEvenAShortAbsenceAtTheOfflineRate) {
    Return(200, true);
    // 200 s at 10 gold is 2000, and the offline rate of a tenth makes it 200. With a multiplier of
    // 2 the next absence brings 400, so 600 in all.
    EXPECT_DOUBLE_EQ(Gold(), 200);
    handler->SetOfflineMult(2);
    Return(200, true);
    EXPECT_DOUBLE_EQ(Gold(), 600);
}

TEST_F(TimeAway, ALongAbsenceOpensTheScreenWithTheAmountDoubled) {
    gps = 1;
    Return(8 * 3600);
    EXPECT_TRUE(handler->isOpening);
    EXPECT_FALSE(ScreenOpen());  // it waits a moment first
    d.Advance(0.6f);
    ASSERT_TRUE(ScreenOpen());
    // Eight hours are credited as 35550 s; at 1 gold a second and the offline tenth that is 3555,
    // and the screen doubles it.
    EXPECT_DOUBLE_EQ(handler->amount, 7110);
    EXPECT_EQ(handler->earnedText->text, CurrencyController::FormatToString(7110));
    EXPECT_NE(handler->displayText->text.find("8h 0m"), std::string::npos);
    EXPECT_TRUE(handler->alreadyDoubled->ActiveSelf());
    EXPECT_EQ(Gold(), 0);

    d.Advance(0.4f);
    ASSERT_TRUE(d.Click("Canvas/Screens/WelcomeBack/Card/Body/Collect"));
    EXPECT_DOUBLE_EQ(Gold(), 7110);
    EXPECT_DOUBLE_EQ(Paid(), 7110);
    EXPECT_FALSE(handler->isOpening);
    EXPECT_FALSE(ScreenOpen());
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(handler->coinParticles->IsPlaying());
    bool purchase = false;
    for (auto& s : sounds) purchase |= s.first == "Purchase" && s.second == 0.75f;
    EXPECT_TRUE(purchase);
}

TEST_F(TimeAway, NothingIsOwedForNoTimeOrForAClockTurnedBack) {
    for (double s : {0.0, -1.0, -86400.0}) {
        Return(s);
        Return(s, true);
    }
    d.Advance(2);
    EXPECT_EQ(Gold(), 0);
    EXPECT_FALSE(handler->isOpening);
}

TEST_F(TimeAway, DuringTheTutorialALongAbsencePaysNothing) {
    handler->tutorialCompleted = [] { return false; };
    Return(4 * 3600);
    d.Advance(2);
    EXPECT_EQ(Gold(), 0);
    EXPECT_FALSE(ScreenOpen());
}

TEST_F(TimeAway, AwayFromTheBoardTheGoldIsPaidAtOnceAtTheOfflineRate) {
    // Away from the board there is no screen and so no doubling: 1000 s at 10 gold and a tenth is
    // 1000.
    handler->inMainGame = [] { return false; };
    Return(1000);
    EXPECT_DOUBLE_EQ(Gold(), 1000);
    EXPECT_FALSE(handler->isOpening);
}

TEST_F(TimeAway, HoweverTheScreenClosesTheGoldIsPaidAndNothingStaysPending) {
    struct Case {
        const char* how;
        // The closers take the fixture as an argument and reach its members from a derived test
        // class, which works only while those members are public.
        std::function<void(TimeAway&)> close;
    };
    const Case cases[] = {
        {"back key", [](TimeAway& t) { t.d.Back(); }},
        {"close button", [](TimeAway& t) { t.d.Click("Canvas/Screens/WelcomeBack/Card/Close"); }},
        {"forced close", [](TimeAway& t) { t.ui->ForceCloseAll(); }},
        {"cancel", [](TimeAway& t) { t.handler->Cancel(); }},
    };
    double expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Return(3600);
        d.Advance(0.9f);
        ASSERT_TRUE(ScreenOpen());
        // Each round adds 7200, doubled as on Collect, so gold paid twice or not at all would show
        // in the running sum.
        expected += 2 * 3600 * 10 * 0.1;
        c.close(*this);
        d.Step(1);
        EXPECT_FALSE(ScreenOpen());
        EXPECT_FALSE(handler->isOpening);
        EXPECT_DOUBLE_EQ(Gold(), expected);
        d.Advance(0.5f);
    }
}

TEST_F(TimeAway, ThePendingScreenWaitsForTheBoardAndACancelDropsIt) {
    // Another open screen keeps the welcome-back card waiting for as long as it stays open; within
    // 1.2 s of its closing the card is up.
    other->Open();
    Return(3600);
    d.Advance(3);
    EXPECT_FALSE(ScreenOpen());
    EXPECT_TRUE(handler->isOpening);
    other->Close();
    d.Advance(1.2f);
    EXPECT_TRUE(ScreenOpen());
    handler->Collect();
    EXPECT_DOUBLE_EQ(Gold(), 7200);

    other->Open();
    Return(3600);
    d.Advance(1);
    handler->Cancel();  // cancelled before the board was clear: this one is not paid
    d.Advance(1.5f);
    EXPECT_FALSE(handler->isOpening);
    other->Close();
    d.Advance(2);
    EXPECT_FALSE(ScreenOpen());
    EXPECT_DOUBLE_EQ(Gold(), 7200);
}

TEST_F(TimeAway, WithScreensLockedTheGoldIsPaidWithoutOne) {
    UIManager::Shared(ctx).allLocked = true;
    Return(3600);
    d.Advance(1);
    EXPECT_FALSE(ScreenOpen());
    EXPECT_DOUBLE_EQ(Gold(), 3600);  // not doubled: it never reached the screen
}

TEST_F(TimeAway, ASecondAbsenceBeforeCollectingAddsToTheSameScreen) {
    Return(3600);
    d.Advance(1);
    ASSERT_TRUE(ScreenOpen());
    EXPECT_DOUBLE_EQ(handler->amount, 7200);
    // The 1800 s are worth 1800 at the offline rate and 3600 doubled; the open card adds up both
    // the amounts and the times.
    Return(1800);
    EXPECT_DOUBLE_EQ(handler->amount, 7200 + 3600);
    EXPECT_NE(handler->displayText->text.find("1h 30m"), std::string::npos);
    handler->Collect();
    EXPECT_DOUBLE_EQ(Gold(), 10800);
}

TEST_F(TimeAway, GoldOnTheScreenSurvivesQuittingAndBeingKilled) {
    Return(3600);
    d.Advance(1);
    ASSERT_TRUE(ScreenOpen());
    SaveDictionary saved;
    handler->Save(saved);
    EXPECT_DOUBLE_EQ(std::get<double>(saved.at(TimeSinceAwayHandler::kPendingKey)), 7200);

    // Quitting collects before the last save.
    SaveManager::Shared(ctx).OnQuitting.Raise();
    EXPECT_DOUBLE_EQ(Gold(), 7200);
    EXPECT_FALSE(ScreenOpen());
    SaveDictionary after;
    handler->Save(after);
    EXPECT_EQ(std::get<double>(after.at(TimeSinceAwayHandler::kPendingKey)), 0);

    // A game killed with the screen up pays what it showed on the next start.
    handler->Load(SaveDataWrapper(&saved));
    EXPECT_DOUBLE_EQ(Gold(), 7200);  // after the load, not during it
    // This run already holds the 7200 collected on quitting, so the reloaded pending sum brings it
    // to 14400.
    d.Step(2);
    EXPECT_DOUBLE_EQ(Gold(), 14400);
}

TEST_F(TimeAway, QuittingWhileTheScreenIsStillPendingPaysToo) {
    Return(3600);
    SaveManager::Shared(ctx).OnQuitting.Raise();
    // The card never opened, so the sum is paid without the doubling.
    EXPECT_DOUBLE_EQ(Gold(), 3600);
    d.Advance(2);
    EXPECT_FALSE(ScreenOpen());
}

// With the save manager: going to the background and coming back, and starting after a save.
class TimeAwaySaved : public TimeAway {
  protected:
    void SetUp() override {
        folder = DesktopPaths::MakeTempDataFolder();
        ASSERT_FALSE(folder.empty());
        // Set before any component is created, so that saves go to the temporary folder, which
        // TearDown removes.
        d.Device().dataFolder = folder;
        TimeAway::SetUp();
        save = ctx.GetScene().CreateNode("Save")->AddComponent<SaveManager>();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    std::string folder;
    SaveManager* save = nullptr;
};

TEST_F(TimeAwaySaved, TwoHundredSecondsInTheBackgroundPayTwoThousandAtOnce) {
    save->Load();
    currency->AddCurrency(-Gold(), CurrencyType::Gold);  // the new game's starting gold aside
    d.AwayFor(200);
    EXPECT_DOUBLE_EQ(Gold(), 2000);
    d.Advance(2);
    EXPECT_FALSE(ScreenOpen());
}

TEST_F(TimeAwaySaved, StartingAfterASaveTwoHundredSecondsOldPaysTwoHundred) {
    // The file is written by hand with a leaving time 200 s before the driver's clock. Load counts
    // this as a first opening, so 200 s at 10 gold are paid at a tenth.
    SaveFile(folder + "/Monster1/gameData.txt")
        .Write({{"timeLeft", SaveDateTime(d.Clock().now.AddSeconds(-200))}, {"gold", 0.0}});
    save->Load();
    EXPECT_DOUBLE_EQ(Gold(), 200);
    d.Advance(2);
    EXPECT_FALSE(ScreenOpen());
}

}  // namespace
}  // namespace lk
