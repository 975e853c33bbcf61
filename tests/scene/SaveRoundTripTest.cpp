/*
 * Plays the real game, saves it, starts it again on the same data folder and compares what comes
 * back. The tests share one path: boot at a chosen time, change something, save by force or by
 * quitting, note the game clock, then boot again at that time or some hours after it. The gap
 * between the two times decides whether pay for time away comes into play. The second boot
 * destroys the first game, so whatever is to be compared has to be copied out as plain values
 * before it.
 */
#include "app/GameScene.h"
#include "engine/headless/TestDriver.h"
#include "engine/platform/Paths.h"
#include "engine/scene/Node.h"
#include "game/board/GameManager.h"
#include "game/economy/AchievementManager.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/StatTracker.h"
#include "game/economy/TimeSinceAwayHandler.h"
#include "game/economy/UpgradeManager.h"
#include "game/rewards/CurrencyBlast.h"
#include "persistence/SaveManager.h"
#include "presentation/UIScreen.h"
#include "tests/scene/RestartFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace lk {
namespace {

namespace fs = std::filesystem;

// Everything a player would notice if it came back different.
struct Snapshot {
    // The board in the form the game manager writes for the save, so all of it is compared as one
    // string.
    std::string board;
    int highestReached = 0;
    double gold = 0, gems = 0, goldEver = 0;
    std::map<std::string, double> stats;
    std::map<std::string, int> tiers;
    int levels[5] = {};
    float maxSpawnTime = 0, gemChance = 0, doubleChance = 0, higherChance = 0;
    int startIndex = 0;
};

class SaveRoundTrip : public RestartFixture {
  protected:
    // Starts or restarts the game and looks every manager up again, because the pointers from the
    // boot before die with its TestDriver. A fatal assert inside BootAt returns from BootAt alone;
    // the wrapper makes it stop here too, and the tests wrap Boot for the same reason.
    void Boot(const DateTime& now) {
        ASSERT_NO_FATAL_FAILURE(BootAt(now, 31));
        ctx = &d->Ctx();
        gm = GameManager::Instance(*ctx);
        currency = CurrencyController::Instance(*ctx);
        stats = StatTracker::Instance(*ctx);
        achievements = AchievementManager::Instance(*ctx);
        upgrades = UpgradeManager::Instance(*ctx);
        ASSERT_TRUE(gm && currency && stats && achievements && upgrades);
        ASSERT_NE(SaveManager::Instance(*ctx), nullptr) << "the game scene has no save manager";
        d->Step(2);
    }
    // Drags one monster onto another of the same level; false when the board has no pair.
    bool MergeAPair() {
        // Merges the first pair found and stops, as the drag changes the slots being scanned;
        // callers loop for more. Starting j past i keeps a slot from being matched with itself.
        auto& slots = gm->mergeSlots;
        for (size_t i = 0; i < slots.size(); ++i)
            for (size_t j = i + 1; j < slots.size(); ++j)
                if (slots[i]->IsActive() && slots[j]->IsActive() &&
                    slots[i]->ItemIndex() == slots[j]->ItemIndex()) {
                    d->Drag(&slots[i]->GetNode(), &slots[j]->GetNode());
                    d->Advance(1);
                    return true;
                }
        return false;
    }
    Snapshot Take() {
        Snapshot s;
        s.board = gm->SaveLevelData();
        s.highestReached = gm->highestReached;
        s.gold = currency->CurrentGold();
        s.gems = currency->CurrentDiamonds();
        s.goldEver = currency->TotalGoldEver();
        for (const auto& id : stats->ids) s.stats[id] = stats->GetStat(id);
        for (const auto& a : achievements->achievements) s.tiers[a.id] = a.currentTier;
        // The upgrade types are taken by number, 0 to 4, which has to agree with the size of
        // levels and with the loop that compares them.
        for (int i = 0; i < 5; ++i)
            s.levels[i] = upgrades->GetUpgrade(static_cast<UpgradeType>(i)).currentLevel;
        s.maxSpawnTime = gm->maxSpawnTime;
        s.gemChance = gm->gemMergeChance;
        s.doubleChance = gm->doubleSpawnChance;
        s.higherChance = gm->spawnHigherChance;
        s.startIndex = gm->currentStartIndex;
        return s;
    }

    GameContext* ctx = nullptr;
    GameManager* gm = nullptr;
    CurrencyController* currency = nullptr;
    StatTracker* stats = nullptr;
    AchievementManager* achievements = nullptr;
    UpgradeManager* upgrades = nullptr;
};

TEST_F(SaveRoundTrip, APlayedGameComesBackAsItWasLeft) {
    ASSERT_NO_FATAL_FAILURE(Boot(DateTime(2024, 5, 1, 9, 0, 0)));
    // Gold for the five purchases below, so that they do not depend on what the fight earns.
    currency->AddCurrency(2e6, CurrencyType::Gold);
    // Buy through the screen, as a player does.
    ASSERT_TRUE(d->Click("Canvas/BottomBar/upgrades"));
    d->Advance(0.5f);
    for (const char* row : {"SpawnSpeed", "SpawnSpeed", "GemChance", "DoubleSpawn", "SpawnHigher"})
        ASSERT_TRUE(d->Click(std::string("Canvas/Screens/Upgrades/Card/Body/Rows/") + row + "/Buy")) << row;
    d->Back();
    d->Advance(0.5f);
    // Two levels of SpawnSpeed and one each of the other three make 2 + 1 + 1 + 1 = 5. A press
    // that landed but bought nothing would show here.
    ASSERT_EQ(upgrades->TotalLevels(), 5);

    // A few minutes of play: the board fills and pairs are merged.
    int merges = 0;
    // The cap is tested before MergeAPair, so after the twelfth merge no further pair is dragged,
    // while the remaining minutes still run.
    for (int minute = 0; minute < 3; ++minute) {
        d->Advance(60);
        while (merges < 12 && MergeAPair()) ++merges;
    }
    ASSERT_GE(merges, 4);
    // Raises the count by hand, so that the claimed tier does not hang on how many merges the play
    // happened to give.
    stats->IncrementStat("merges", 25);
    achievements->Claim("merges");
    achievements->Claim("goldSpent");
    d->Advance(3);  // the gems fly to their counter
    ASSERT_GE(achievements->Find("merges")->currentTier, 1);

    // No frame is stepped between the snapshot and the save, so both describe the same moment. A
    // step in between could earn gold that the snapshot lacks.
    Snapshot before = Take();
    SaveManager::ForceSave(*ctx);
    const DateTime savedAt = d->Clock().now;
    EXPECT_EQ(d->Ctx().log.ErrorCount(), 0);

    ASSERT_NO_FATAL_FAILURE(Boot(savedAt));  // the same moment: no time away to pay
    Snapshot after = Take();
    EXPECT_EQ(after.board, before.board);
    EXPECT_EQ(after.highestReached, before.highestReached);
    // Exact equality on doubles: the save has to carry every digit, and the restart must not add
    // income of its own.
    EXPECT_EQ(after.gold, before.gold);
    EXPECT_EQ(after.gems, before.gems);
    EXPECT_EQ(after.goldEver, before.goldEver);
    EXPECT_EQ(after.stats, before.stats);
    EXPECT_EQ(after.tiers, before.tiers);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(after.levels[i], before.levels[i]) << i;
    // The game controller has the loaded upgrades in force again.
    EXPECT_EQ(after.maxSpawnTime, 5.8f);
    // This comparison alone would also pass if the upgrades had no effect in either run, which is
    // why the expected figure is written out above as well.
    EXPECT_EQ(after.maxSpawnTime, before.maxSpawnTime);
    EXPECT_EQ(after.gemChance, before.gemChance);
    EXPECT_EQ(after.doubleChance, before.doubleChance);
    EXPECT_EQ(after.higherChance, before.higherChance);
    EXPECT_EQ(after.startIndex, before.startIndex);
    EXPECT_EQ(d->Ctx().log.ErrorCount(), 0);
    // The game must have come from the main save, not from another source that happened to hold
    // the same figures.
    EXPECT_EQ(SaveManager::Instance(*ctx)->LoadedFrom(), SaveSource::Main);
    // Every key the game wrote is in the index of save keys, of the kind it gives.
    EXPECT_FALSE(sink->Contains("Save key", LogLevel::Warning));
}

TEST_F(SaveRoundTrip, ComingBackHoursLaterCatchesTheBoardUpAndWelcomesThePlayerBack) {
    ASSERT_NO_FATAL_FAILURE(Boot(DateTime(2024, 5, 1, 9, 0, 0)));
    for (auto* s : gm->mergeSlots) s->SetupEmpty(true);  // an empty board to fill while away
    d->Step(1);
    SaveManager::ForceSave(*ctx);
    const DateTime savedAt = d->Clock().now;
    // Copied as a number, since the currency pointer is replaced by the next Boot.
    const double gold = currency->CurrentGold();

    ASSERT_NO_FATAL_FAILURE(Boot(savedAt.AddHours(10)));
    int filled = 0;
    for (auto* s : gm->mergeSlots) filled += s->IsActive();
    EXPECT_EQ(filled, static_cast<int>(gm->mergeSlots.size()));  // 10 hours of spawns, far more than fit
    d->Advance(1);
    auto* handler = TimeSinceAwayHandler::Instance(*ctx);
    ASSERT_TRUE(handler->ScreenShown());
    // The rate is read after the catch-up, so it is that of the filled board. At a rate of 100,
    // for example, the sum is 2 * 35775 * 100 * 0.1 = 715500.
    const double owed = 2 * 35775 * gm->GetTotalGPS() * 0.1;
    EXPECT_DOUBLE_EQ(handler->amount, owed);
    ASSERT_TRUE(d->Click("Canvas/Screens/WelcomeBack/Card/Body/Collect"));
    d->Advance(3);  // the coins land
    // The starting gold is from the first run, so this also shows that the restart paid nothing by
    // itself and that the press paid the sum once.
    EXPECT_DOUBLE_EQ(currency->CurrentGold(), gold + owed);
    EXPECT_FALSE(handler->isOpening);
}

TEST_F(SaveRoundTrip, QuittingKeepsTheGameAndTheGoldStillOnTheWelcomeScreen) {
    ASSERT_NO_FATAL_FAILURE(Boot(DateTime(2024, 5, 1, 9, 0, 0)));
    SaveManager::ForceSave(*ctx);
    const DateTime savedAt = d->Clock().now;
    const double gold = currency->CurrentGold();

    ASSERT_NO_FATAL_FAILURE(Boot(savedAt.AddHours(8)));
    d->Advance(1);
    auto* handler = TimeSinceAwayHandler::Instance(*ctx);
    ASSERT_TRUE(handler->ScreenShown());
    const double owed = handler->amount;
    // No forced save follows, so the signal alone has to bring both the game and the uncollected
    // gold into the file.
    ctx->onQuit.Raise();  // gone without pressing collect
    const DateTime quitAt = d->Clock().now;

    // Booting at the moment of quitting leaves no new time away to pay. With 1000 gold and 250
    // owed the balance must be 1250; a lost reward would leave 1000.
    ASSERT_NO_FATAL_FAILURE(Boot(quitAt));
    EXPECT_DOUBLE_EQ(currency->CurrentGold(), gold + owed);
}

TEST_F(SaveRoundTrip, ASaveTakenMidFlightAlreadyHoldsTheReward) {
    ASSERT_NO_FATAL_FAILURE(Boot(DateTime(2024, 5, 1, 9, 0, 0)));
    const double gold = currency->CurrentGold(), gems = currency->CurrentDiamonds();
    CurrencyBlast::AddGold(*ctx, 5000, {540, 1200});
    CurrencyBlast::AddGems(*ctx, 3, {540, 1200});
    // Ten frames set the coins moving without letting them land, which the amount in flight below
    // confirms.
    d->Step(10);
    auto* blast = CurrencyBlast::Instance(*ctx);
    ASSERT_NE(blast, nullptr);
    SaveManager::ForceSave(*ctx);
    const DateTime savedAt = d->Clock().now;
    // Saving does not cut the picture short: the coins are still on their way to the counter.
    EXPECT_EQ(blast->AmountInFlight(CurrencyType::Gold), 5000);
    EXPECT_LT(currency->DisplayedCurrency(CurrencyType::Gold), currency->CurrentGold());

    ASSERT_NO_FATAL_FAILURE(Boot(savedAt));  // as if killed right after the save
    // A reward held back until it lands would come back as the old gold, and one paid again after
    // loading as gold + 10000. Only a single payment at the start of the flight gives gold + 5000.
    EXPECT_EQ(currency->CurrentGold(), gold + 5000);
    EXPECT_EQ(currency->CurrentDiamonds(), gems + 3);
}

}  // namespace
}  // namespace lk
