/*
 * Lays out small boards by level, calls the board's merge directly or through a drag, and checks
 * what the slots, currencies, counters and events show afterwards. `Board` refills the slots of
 * one running game, so counters, subscriptions and the highest level reached carry over between
 * calls within a test. Most tests therefore set `highestReached` first, since making a level above
 * it is a first and takes the celebration path instead of the gem path. The closing tests follow
 * that path into the new-monster screen and its wait behind another open screen.
 */
#include "engine/ui/Widgets.h"
#include "game/board/BoardHooks.h"
#include "game/board/MonsterAvatar.h"
#include "game/board/NewMonsterScreen.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/StatTracker.h"
#include "game/rewards/Vault.h"
#include "presentation/UIManager.h"
#include "services/analytics/AnalyticsManager.h"
#include "tests/scene/BoardFixture.h"

namespace lk {
namespace {

using Merging = BoardFixture;

TEST_F(Merging, TwoEqualMonstersMakeTheNextLevel) {
    Board({3, 3});
    gm->highestReached = 10;  // not a first: no celebration
    MergeSlot* a = gm->mergeSlots[0];
    MergeSlot* b = gm->mergeSlots[1];
    gm->Merge(a, b, false, false);
    EXPECT_EQ(a->State(), TileState::Empty);
    EXPECT_EQ(b->ItemIndex(), 4);
    EXPECT_TRUE(b->IsActive());
    EXPECT_NE(b->CurrentAvatar(), nullptr);
    EXPECT_EQ(StatTracker::Instance(d.Ctx())->GetStat("merges"), 1);
    // The avatars are counted after two steps, not straight after the merge; a count of 1 leaves
    // just the new level 4 monster in use.
    d.Step(2);
    int live = 0;
    for (auto& m : gm->activeMonsters) live += m.inUse;
    EXPECT_EQ(live, 1);  // both old monsters are gone
}

// Level 1 lies far below 20, so none of the thirty merges is a first. The 15th and the 30th each
// add a gem, giving 2, which also shows that the merge count survives the board being laid out
// again.
TEST_F(Merging, EveryFifteenthMergePutsAGemInTheVault) {
    gm->highestReached = 20;
    for (int i = 0; i < 30; ++i) {
        Board({0, 0});
        gm->Merge(gm->mergeSlots[0], gm->mergeSlots[1], true, false);
    }
    EXPECT_EQ(Vault::Shared(d.Ctx()).fromMerges, 2);
}

TEST_F(Merging, FirstTimeLevelsCelebrateOnceAndPayNoGem) {
    Board({0, 0});
    // A chance of 1 makes the gem certain wherever it is rolled, so an unchanged balance after the
    // first merge proves that a first skips it.
    gm->gemMergeChance = 1;
    int unlocks = 0;
    // The subscription stays in place for the second merge below, so a count that remains 1 shows
    // that no second unlock was announced.
    GameManager::Shared(d.Ctx()).OnUnlockMonster.Subscribe([&](int level, const Monster& m) {
        ++unlocks;
        EXPECT_EQ(level, 1);
        EXPECT_EQ(m.name, gm->CurrentWorld().GetName(1));
    });
    double gems = CurrencyController::Instance(d.Ctx())->GetCurrency(CurrencyType::Diamonds);
    gm->Merge(gm->mergeSlots[0], gm->mergeSlots[1], false, false);
    EXPECT_EQ(unlocks, 1);
    EXPECT_EQ(gm->highestReached, 1);
    EXPECT_EQ(CurrencyController::Instance(d.Ctx())->GetCurrency(CurrencyType::Diamonds), gems);
    ASSERT_FALSE(AnalyticsManager::Events(d.Ctx()).empty());
    EXPECT_EQ(AnalyticsManager::Events(d.Ctx()).back(), "Monsters:Unlock_1");
    // The second time the same level is made, the gem chance applies.
    Board({0, 0});
    gm->Merge(gm->mergeSlots[0], gm->mergeSlots[1], false, false);
    EXPECT_EQ(unlocks, 1);
    EXPECT_EQ(CurrencyController::Instance(d.Ctx())->GetCurrency(CurrencyType::Diamonds), gems + 1);
}

// An automatic merge needs both rolls to succeed: 0.1 * 0.1 = 0.01. Over 4000 merges that is about
// 40 gems against about 400 by hand. The tolerances accept 320 to 480 and 16 to 64, wide enough
// for the spread of the dice while keeping the two rates well apart.
TEST_F(Merging, AutomaticMergesRollTheGemChanceTwice) {
    gm->highestReached = 30;
    gm->gemMergeChance = 0.1f;
    auto* cc = CurrencyController::Instance(d.Ctx());
    auto run = [&](bool isAuto) {
        double before = cc->GetCurrency(CurrencyType::Diamonds);
        for (int i = 0; i < 4000; ++i) {
            Board({0, 0});
            gm->Merge(gm->mergeSlots[0], gm->mergeSlots[1], true, isAuto);
        }
        return (cc->GetCurrency(CurrencyType::Diamonds) - before) / 4000;
    };
    EXPECT_NEAR(run(false), 0.1, 0.02);
    EXPECT_NEAR(run(true), 0.01, 0.006);
}

TEST_F(Merging, MovesSwapsAndWhatPausedSpawningAllows) {
    Board({2, 5});
    gm->Merge(gm->mergeSlots[0], gm->mergeSlots[1], false, false);  // unequal: a swap
    EXPECT_EQ(gm->mergeSlots[0]->ItemIndex(), 5);
    EXPECT_EQ(gm->mergeSlots[1]->ItemIndex(), 2);
    gm->Merge(gm->mergeSlots[0], gm->mergeSlots[4], false, false);  // onto an empty tile: a move
    EXPECT_EQ(gm->mergeSlots[0]->State(), TileState::Empty);
    EXPECT_EQ(gm->mergeSlots[4]->ItemIndex(), 5);

    // By now slot 1 holds level 2 and slot 4 holds level 5. With spawning paused and attack
    // assignment allowed, filling an empty attack slot is the one rearrangement tried here that
    // goes through.
    gm->SetSpawnPaused(true);
    gm->AllowAttackAssign(true);
    gm->Merge(gm->mergeSlots[4], gm->mergeSlots[6], false, false);  // empty merge tile: refused
    EXPECT_TRUE(gm->mergeSlots[4]->IsActive());
    gm->Merge(gm->mergeSlots[4], gm->mergeSlots[1], false, false);  // swap: refused
    EXPECT_EQ(gm->mergeSlots[4]->ItemIndex(), 5);
    gm->Merge(gm->mergeSlots[4], gm->attackSlots[0], false, false);  // empty attack slot: allowed
    EXPECT_EQ(gm->attackSlots[0]->ItemIndex(), 5);
}

// Two of the catalogue's last monster cannot make a next one: dropped together they fuse into
// one, which stays where it was dropped, and the one given up is paid for in gold.
TEST_F(Merging, TheLastMonstersFuseIntoOneAndPayForTheOther) {
    const int top = gm->MaxIndex();
    // The third monster, one level below the top, is the control: it must not carry the last-level
    // mark.
    Board({top, top, top - 1});
    auto* cc = CurrencyController::Instance(d.Ctx());
    // The target's avatar index is kept to show that fusing leaves the monster already standing
    // there, where an ordinary merge puts a new level in the slot.
    const int e1 = gm->mergeSlots[1]->AvatarIndex();
    EXPECT_TRUE(gm->mergeSlots[0]->lastLevelMark->ActiveSelf());
    EXPECT_FALSE(gm->mergeSlots[2]->lastLevelMark->ActiveSelf());
    // Gold and price are read before the drag, and the price must be above zero, or the later sum
    // would hold even if nothing were paid.
    const double gold = cc->CurrentGold(), pay = gm->FuseGold();
    const int merges = GameManager::Shared(d.Ctx()).merges;
    EXPECT_GT(pay, 0);
    ASSERT_TRUE(d.Drag(&gm->mergeSlots[0]->GetNode(), &gm->mergeSlots[1]->GetNode()));
    d.Step(2);
    EXPECT_FALSE(gm->mergeSlots[0]->IsActive());
    EXPECT_FALSE(gm->mergeSlots[0]->lastLevelMark->ActiveSelf());
    ASSERT_TRUE(gm->mergeSlots[1]->IsActive());
    EXPECT_EQ(gm->mergeSlots[1]->ItemIndex(), top);
    EXPECT_EQ(gm->mergeSlots[1]->AvatarIndex(), e1);
    EXPECT_TRUE(gm->mergeSlots[1]->lastLevelMark->ActiveSelf());
    EXPECT_DOUBLE_EQ(cc->CurrentGold(), gold + pay);
    // A fusion counts as a merge too, so both counters move.
    EXPECT_EQ(GameManager::Shared(d.Ctx()).merges, merges + 1);
    EXPECT_EQ(GameManager::Shared(d.Ctx()).fusions, 1);
    // A monster one below the top merges into the top as ever and gets the ribbon.
    Board({top - 1, top - 1});
    gm->Merge(gm->mergeSlots[0], gm->mergeSlots[1], false, false);
    EXPECT_EQ(gm->mergeSlots[1]->ItemIndex(), top);
    EXPECT_TRUE(gm->mergeSlots[1]->lastLevelMark->ActiveSelf());
}

TEST_F(Merging, KnockedOutMonstersNeitherMergeNorSwap) {
    BoardHooks::Of(d.Ctx()).maxKnockoutTime = [] { return 5.0f; };
    Board({1, 1});
    // Damage this large knocks the target out. The levels are equal, so without the knockout this
    // pair would become a level 2.
    gm->GetMonster(gm->mergeSlots[1]->AvatarIndex())->Damage(d.Ctx(), 1e9);
    gm->Merge(gm->mergeSlots[0], gm->mergeSlots[1], false, false);
    EXPECT_EQ(gm->mergeSlots[0]->ItemIndex(), 1);
    EXPECT_EQ(gm->mergeSlots[1]->ItemIndex(), 1);
    EXPECT_TRUE(gm->mergeSlots[0]->IsActive());
}

TEST_F(Merging, SpawnLevelUpgradeMergesTheLowOnesAway) {
    // Raising the start level to 1 pairs four of the five zeros into two ones, and the fifth, left
    // without a partner, is replaced by a one. The result is sorted because the slots they end up
    // in do not matter here.
    Board({0, 0, 0, 0, 0, 3});
    gm->highestReached = 5;
    gm->Upgrade(UpgradeType::SpawnLevel, 0, 1);
    std::vector<int> levels;
    for (auto* s : gm->mergeSlots)
        if (s->IsActive()) levels.push_back(s->ItemIndex());
    std::sort(levels.begin(), levels.end());
    EXPECT_EQ(levels, (std::vector<int>{1, 1, 1, 3}));  // two merged, one replaced, one untouched
    EXPECT_EQ(gm->currentStartIndex, 1);
}

TEST_F(Merging, AnimatedMergeGlidesThenMerges) {
    Board({2, 2});
    gm->highestReached = 10;
    // The source slot is marked as merging as soon as the routine starts, before any time passes;
    // the level changes during the glide that follows.
    gm->StartRoutine(gm->MergeItems(gm->mergeSlots[0], gm->mergeSlots[1]));
    EXPECT_EQ(gm->mergeSlots[0]->State(), TileState::Merging);
    d.Advance(0.3f);
    EXPECT_EQ(gm->mergeSlots[1]->ItemIndex(), 3);
    EXPECT_EQ(gm->mergeSlots[0]->State(), TileState::Empty);
}

TEST_F(Merging, OrderingHelpers) {
    std::vector<int> a{3, 1, 4, 1, 5};
    // Sorting is descending, keeps duplicates and empties the list passed in, so a caller must use
    // the returned one.
    EXPECT_EQ(GameManager::SortList(a), (std::vector<int>{5, 4, 3, 1, 1}));
    EXPECT_TRUE(a.empty());
    std::vector<int> b{3, 1, 4};
    EXPECT_EQ(GameManager::InverseSortList(b), (std::vector<int>{1, 3, 4}));
}

using Celebration = BoardFixture;

TEST_F(Celebration, OpensOnUnlockAndClosesWithBack) {
    Board({0, 0});
    gm->Merge(gm->mergeSlots[0], gm->mergeSlots[1], false, false);
    d.Step(5);
    Node* screen = d.Find("Canvas/Screens/NewMonster/Screen");
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->ActiveSelf());
    auto* name = screen->FindDeep("Name")->GetComponent<Text>();
    EXPECT_EQ(name->text, gm->CurrentWorld().GetName(1));
    EXPECT_FALSE(UIManager::Instance(d.Ctx())->IsScreenClear());
    // No level is -1, so the value 1 after closing proves that the handler ran and was given the
    // zero-based level.
    int closedWith = -1;
    NewMonsterScreen::OnNewMonsterScreenClose(d.Ctx()).Subscribe([&](int i) { closedWith = i; });
    d.Back();
    EXPECT_FALSE(screen->ActiveSelf());
    EXPECT_EQ(closedWith, 1);
}

TEST_F(Celebration, OnlyTheNewestWaitingUnlockShows) {
    ASSERT_TRUE(d.Click("Canvas/TopBar/OptionsButton"));  // some other screen is up
    // The merges make levels 1, 2 and 3, each a first, while the options hold the screen back.
    // Level 3 is shown as "4" because the displayed number is the level plus one.
    for (int level : {0, 1, 2}) {
        Board({level, level});
        gm->Merge(gm->mergeSlots[0], gm->mergeSlots[1], false, false);
    }
    Node* screen = d.Find("Canvas/Screens/NewMonster/Screen");
    EXPECT_FALSE(screen->ActiveSelf());
    d.Back();  // the options close: the waiting one shows
    d.Step(2);
    EXPECT_TRUE(screen->ActiveSelf());
    EXPECT_EQ(screen->FindDeep("Number")->GetComponent<Text>()->text, "4");  // the number alone
    d.Back();
    EXPECT_FALSE(screen->ActiveSelf());
}

}  // namespace
}  // namespace lk
