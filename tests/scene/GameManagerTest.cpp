/*
 * Checks the rules of the merge board against exact numbers: timed spawning, what is owed after
 * time away, income, and the saved text of the board. The board tests lay out monsters by level,
 * slot by slot, then set the manager's timer, chances or state directly and step the driver, so
 * the next frame shows a single rule at work. The saved text lists the twelve merge slots first
 * and the three attack slots after them. The catalogue, damage formula and monster record are
 * tested without the board.
 */
#include "engine/ui/Widgets.h"
#include "game/board/BoardHooks.h"
#include "game/board/BoardView.h"
#include "game/board/MonsterAvatar.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/StatTracker.h"
#include "presentation/DynamicValueManager.h"
#include "presentation/UIManager.h"
#include "services/analytics/AnalyticsManager.h"
#include "tests/scene/BoardFixture.h"

namespace lk {
namespace {

using Spawning = BoardFixture;

// With a 6 second interval, 5.9 seconds bring nothing and 6.1 seconds bring one monster.
TEST_F(Spawning, OneMonsterEverySixSecondsWithOvershootCarried) {
    Board({});
    gm->spawnTime = 0;
    d.Advance(5.9f);
    EXPECT_EQ(CountActive(), 0);
    d.Advance(0.2f);
    EXPECT_EQ(CountActive(), 1);
    EXPECT_TRUE(gm->mergeSlots[0]->IsActive());  // the first free slot in board order
    // A long frame that overshoots leaves the remainder on the timer.
    gm->spawnTime = 5.9f;
    gm->maxSpawnTime = 6;
    d.Ctx().time.timeScale = 36;  // one 1/60 s frame = 0.6 s of game time
    d.Step(1);
    d.Ctx().time.timeScale = 1;
    EXPECT_EQ(CountActive(), 2);
    // 5.9 + 0.6 = 6.5, less the 6 seconds one spawn costs, leaves 0.5. A timer reset to zero would
    // lose that half second on every long frame.
    EXPECT_NEAR(gm->spawnTime, 0.5f, 1e-3);
}

TEST_F(Spawning, FullBoardHoldsTheTimerAndNeverUsesAttackSlots) {
    Board({0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1});
    EXPECT_FALSE(DynamicValueManager::Get(d.Ctx(), "showCooldown"));
    EXPECT_FALSE(BoardView::Instance(d.Ctx())->spawnFill->GetNode().ActiveSelf());
    d.Advance(20);
    // Twenty seconds is more than three intervals, yet the timer only waits at its limit. Had it
    // kept the whole time, one spawn would still leave it above the limit and the last check below
    // would fail.
    EXPECT_GE(gm->spawnTime, gm->maxSpawnTime);
    for (auto* a : gm->attackSlots) EXPECT_EQ(a->State(), TileState::Empty);
    gm->mergeSlots[5]->SetupEmpty(true);
    // The cooldown display returns as soon as the slot is emptied, before any frame has run.
    EXPECT_TRUE(DynamicValueManager::Get(d.Ctx(), "showCooldown"));
    d.Step(1);
    EXPECT_TRUE(gm->mergeSlots[5]->IsActive());
    EXPECT_LT(gm->spawnTime, gm->maxSpawnTime);
}

TEST_F(Spawning, SpawnHigherStaysInsideTheCatalogue) {
    Board({});
    gm->currentStartIndex = gm->MaxIndex();
    // A chance of 1 makes the higher spawn certain, and the start index is already the last, so
    // one level more would run past the catalogue.
    gm->spawnHigherChance = 1;
    gm->spawnTime = gm->maxSpawnTime;
    d.Step(1);
    EXPECT_EQ(gm->mergeSlots[0]->ItemIndex(), gm->MaxIndex());
}

// Ten of the twelve slots are filled, so there is room for two. Two arrivals make 12 monsters, and
// three merges, each turning two into one, leave 9.
TEST_F(Spawning, QueuedWhileAwayFromTheBoardAndResolvedOnReturn) {
    Board({0, 1, 0, 1, 0, 1, 0, 1, 0, 1, -1, -1});
    gm->SetCurrentState(GameState::Infection);
    gm->doubleSpawnChance = 1;
    gm->spawnTime = gm->maxSpawnTime;
    d.Step(1);
    EXPECT_EQ(gm->toSpawn.size(), 2u);  // a spawn and its double
    gm->toSpawn.push_back(3);
    gm->afkAutoMerge = 3;
    gm->SetCurrentState(GameState::Transitioning);
    const int before = GameManager::Shared(d.Ctx()).autoMerges;
    gm->ResolveTimeAway();
    gm->SetCurrentState(GameState::MainGame);
    // Two spawns fill the board, the level-3 one finds no room and is forfeited, then the
    // three owed merges are made at once.
    EXPECT_EQ(CountActive(), 9);
    EXPECT_EQ(GameManager::Shared(d.Ctx()).autoMerges - before, 3);
    EXPECT_TRUE(gm->toSpawn.empty());
    EXPECT_EQ(gm->afkAutoMerge, 0);
}

// 60 seconds at 6 seconds each make ten monsters. The second minute owes ten more, but only two
// slots are free, so the count stops at 12.
TEST_F(Spawning, ReturningAfterAMinuteAddsTenMonstersIfTheyFit) {
    Board({});
    gm->HandleReturnToGame(60, false);
    EXPECT_EQ(CountActive(), 10);
    gm->HandleReturnToGame(60, false);
    EXPECT_EQ(CountActive(), 12);
    gm->SetSpawnPaused(true);
    // The board is emptied after the pause is set, so it is the pause and not a lack of room that
    // keeps the count at 0.
    Board({});
    gm->HandleReturnToGame(60, false);
    EXPECT_EQ(CountActive(), 0);
}

TEST_F(Spawning, GoldDuringTheMiniGameIsPaidEverySecond) {
    auto* cc = CurrencyController::Instance(d.Ctx());
    ASSERT_NE(cc, nullptr);
    double before = cc->GetCurrency(CurrencyType::Gold);
    gm->SetCurrentState(GameState::Infection);  // pays at once, then every second
    d.Advance(2.05f);
    gm->SetCurrentState(GameState::MainGame);
    d.Advance(3);
    // The three payments fall at 0, 1 and 2 seconds. The 3 seconds back on the main board must add
    // nothing, so the timer has to stop with the state.
    EXPECT_DOUBLE_EQ(cc->GetCurrency(CurrencyType::Gold) - before, 3 * gm->GetTotalGPS());
}

// The figures follow 2^(level + 2) - 2, for example 2^4 - 2 = 14 at level 2, and negative levels
// read as level 0. Level 30 no longer fits a signed 32-bit integer, so the result has to stay a
// double.
TEST(Formulas, DamageAtLevel) {
    struct Case {
        int level;
        double damage;
    } cases[] = {{-3, 2}, {0, 2}, {1, 6}, {2, 14}, {3, 30}, {4, 62}, {29, 2147483646.0}, {30, 4294967294.0}};
    for (auto& c : cases) EXPECT_DOUBLE_EQ(GameManager::GetDamageAtLevel(c.level), c.damage) << c.level;
}

using Income = BoardFixture;

TEST_F(Income, MultipliersAndGoldPerSecond) {
    Board({});
    EXPECT_DOUBLE_EQ(gm->GetTotalGPS(), 1);  // nobody fighting
    gm->IncrementIncomeMult(3);
    EXPECT_DOUBLE_EQ(gm->globalMult, 3);
    gm->IncrementIncomeMult(3);
    // Increments add up: 3 and 3 make 6, where multiplying would give 9.
    EXPECT_DOUBLE_EQ(gm->globalMult, 6);
    EXPECT_EQ(BoardView::Instance(d.Ctx())->incomeMultLabel->text, "Current Income Multiplier: 6x");
    gm->SetGlobalMult(1);
    int entry = 0;
    ASSERT_TRUE(gm->TryInstantiate(2, entry));
    gm->attackSlots[0]->Setup(entry, 2, true, false);
    // 14 is the damage at level 2, and this monster earns three times that, 42 a second.
    EXPECT_DOUBLE_EQ(gm->GetTotalGPS(), 3 * 14);
    gm->SetSpiritMult(50);
    // The spirit value is a percentage on top, so 50 means 1.5 times: 42 becomes 63.
    EXPECT_DOUBLE_EQ(gm->GetTotalGPS(), 3 * 14 * 1.5);
    gm->ActivateX2Boost();  // the bonus doubles bounties, not the per-second figure
    EXPECT_DOUBLE_EQ(gm->GetTotalGPS(), 3 * 14 * 1.5);
    EXPECT_DOUBLE_EQ(gm->IncomeMult(), 1 * 1 * 2 * 1.5);
}

using Saving = BoardFixture;

TEST_F(Saving, LevelDataRoundTripsAndToleratesJunk) {
    Board({});
    EXPECT_EQ(gm->SaveLevelData(), "-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1");
    // "x" and the empty entry both become -1, an empty slot, without shifting the entries after
    // them. The first fifteen are kept, so 9, 10 and 11 fall away.
    gm->LoadLevel("4,x,-1,0,2,,7,1,2,3,4,5,6,7,8,9,10,11");  // extra entries ignored
    EXPECT_EQ(gm->SaveLevelData(), "4,-1,-1,0,2,-1,7,1,2,3,4,5,6,7,8");
    SaveDictionary saved;
    gm->highestReached = 7;
    gm->Save(saved);
    EXPECT_EQ(std::get<std::string>(saved["w0_levelData"]), gm->SaveLevelData());
    // std::get throws when the stored type differs, so this also fixes the type written to the
    // save.
    EXPECT_EQ(std::get<int32_t>(saved["w0_highestReached"]), 7);
    // The board is emptied first, so the levels seen after loading can only come from the save.
    Board({});
    gm->Load(SaveDataWrapper(&saved));
    EXPECT_EQ(gm->SaveLevelData(), "4,-1,-1,0,2,-1,7,1,2,3,4,5,6,7,8");
    EXPECT_EQ(gm->highestReached, 7);
}

TEST_F(Saving, EmptyBoardTextStartsANewBoard) {
    Board({5, 5, 5});
    gm->LoadLevel("");
    // The three old monsters are gone and the new board starts with three of level 0 in slots 3 to
    // 5.
    EXPECT_EQ(gm->SaveLevelData(), "-1,-1,-1,0,0,0,-1,-1,-1,-1,-1,-1,-1,-1,-1");
}

TEST_F(Saving, OldSavesWithoutStartTimeUseTheStarterEnd) {
    SaveDictionary saved{{"starterEnd", std::string("2024:5:2:10:0:0")}};
    gm->Load(SaveDataWrapper(&saved));
    // The start is taken as one day before the starter's end, with the time of day unchanged.
    EXPECT_EQ(gm->startTime.ToText(), "2024:5:1:10:0:0");
}

TEST(Catalogue, OutOfRangeLevelsReadAsTheLast) {
    World w;
    w.monsters = {{nullptr, "a", ""}, {nullptr, "b", ""}, {nullptr, "c", ""}};
    EXPECT_EQ(w.GetName(-1), "c");
    EXPECT_EQ(w.GetName(3), "c");
    EXPECT_EQ(w.GetName(1), "b");
}

TEST(MonsterRecord, DamageHealAndRevive) {
    GameContext ctx;
    MonsterObject m(0, nullptr, 10);
    m.Damage(ctx, 15);
    // 10 - 15 would be -5, but health stops at 0.
    EXPECT_EQ(m.currentHealth, 0);
    EXPECT_TRUE(m.Dead());
    m.Heal(5);
    EXPECT_EQ(m.currentHealth, 0);  // the fallen are not healed
    m.Revive();
    m.Heal(5);
    // Reviving restores the full 10, and healing adds 5 on top of it.
    EXPECT_EQ(m.currentHealth, 15);  // no cap
    BoardHooks::Of(ctx).maxKnockoutTime = [] { return 4.0f; };
    MonsterObject k(0, nullptr, 10);
    k.Damage(ctx, 15);
    // The knock-out lasts 4 seconds here and no time has passed since the blow, so it is too early
    // to revive.
    EXPECT_FALSE(k.TryRevive(ctx));
}

}  // namespace
}  // namespace lk
