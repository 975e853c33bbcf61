#include "tests/scene/BoardFixture.h"
#include "engine/scene/Node.h"
#include "game/board/AutoMerger.h"
#include "game/board/BoardHooks.h"
#include "game/board/MonsterAvatar.h"
#include "game/economy/BonusManager.h"

namespace lk {
namespace {

class AutoMerge : public BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        gm->SetSpawnPaused(true);  // no spawns muddle the board under test
        bonus = BonusManager::Instance(d.Ctx());
        ASSERT_NE(bonus, nullptr);
        merger = bonus->autoMerger;
        ASSERT_NE(merger, nullptr);
    }
    std::vector<int> Levels() const {
        std::vector<int> out;
        for (auto* s : gm->mergeSlots) out.push_back(s->IsActive() ? s->ItemIndex() : -1);
        return out;
    }
    int AutoMerges() { return GameManager::Shared(d.Ctx()).autoMerges; }
    BonusManager* bonus = nullptr;
    AutoMerger* merger = nullptr;
};

TEST_F(AutoMerge, JoinsTheHighestPairIntoTheEarlierSlot) {
    Board({5, 5, 5, 7, -1, 7});
    ASSERT_TRUE(gm->AutoMerge(true));
    EXPECT_EQ(Levels(), (std::vector<int>{5, 5, 5, 8, -1, -1, -1, -1, -1, -1, -1, -1}));
    ASSERT_TRUE(gm->AutoMerge(true));
    EXPECT_EQ(Levels(), (std::vector<int>{6, -1, 5, 8, -1, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_FALSE(gm->AutoMerge(true));  // no level twice any more
}

TEST_F(AutoMerge, FusesTheTopMonstersOnlyWhenNothingElseMergesAndLeavesKnockedOutOnesAlone) {
    const int top = gm->MaxIndex();
    Board({top, top, 2, 2});
    ASSERT_TRUE(gm->AutoMerge(true));  // the pair that makes something new goes first
    EXPECT_EQ(Levels(), (std::vector<int>{top, top, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
    ASSERT_TRUE(gm->AutoMerge(true));
    EXPECT_EQ(Levels(), (std::vector<int>{top, -1, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_FALSE(gm->AutoMerge(true));
    Board({2, 2});
    BoardHooks::Of(d.Ctx()).maxKnockoutTime = [] { return 30.0f; };
    gm->GetMonster(gm->mergeSlots[1]->AvatarIndex())->Damage(d.Ctx(), 1e12);
    EXPECT_FALSE(gm->AutoMerge(true));
}

// Fighters merged into one leave attack tiles bare; with "Merge fighters too" the board's best
// monsters step up into them before the next merge.
TEST_F(AutoMerge, WithFightersMergedTheBestOfTheBoardRefillTheAttackTiles) {
    bonus->SetAutoMergeAttackSlots(true);
    gm->AllowAttackAssign(true);  // spawns stay paused, but no tutorial holds the fight
    Board({1, 6, 2, -1, 5});
    for (auto* a : gm->attackSlots) gm->AddMonsterToSlot(a, 7);
    d.Step(1);
    ASSERT_TRUE(gm->AutoMerge(false));  // two fighters glide together
    d.Advance(0.5f);
    EXPECT_EQ(gm->attackSlots[0]->ItemIndex(), 8);
    EXPECT_FALSE(gm->attackSlots[1]->IsActive());
    gm->AutoMerge(false);  // the next beat of the merger
    d.Advance(0.5f);
    ASSERT_TRUE(gm->attackSlots[1]->IsActive());
    EXPECT_EQ(gm->attackSlots[1]->ItemIndex(), 6);
    EXPECT_EQ(gm->attackSlots[2]->ItemIndex(), 7);
    // Without the switch the player's own choice of fighters is left as it is.
    bonus->SetAutoMergeAttackSlots(false);
    for (auto* a : gm->attackSlots) a->SetupEmpty(true);
    gm->AutoMerge(true);
    for (auto* a : gm->attackSlots) EXPECT_FALSE(a->IsActive());
}

TEST_F(AutoMerge, FightersTakePartOnlyWithTheSwitchOn) {
    Board({3});
    gm->AddMonsterToSlot(gm->attackSlots[0], 3);
    bonus->SetAutoMergeAttackSlots(false);
    EXPECT_FALSE(gm->AutoMerge(true));
    bonus->SetAutoMergeAttackSlots(true);
    ASSERT_TRUE(gm->AutoMerge(true));
    // The fighter's slot comes first on the board, so the merged monster stays in the fight.
    EXPECT_TRUE(gm->attackSlots[0]->IsActive());
    EXPECT_EQ(gm->attackSlots[0]->ItemIndex(), 4);
    EXPECT_FALSE(gm->mergeSlots[0]->IsActive());
}

TEST_F(AutoMerge, AwayFromTheBoardMergesAreOwedAndMadeOnReturn) {
    Board({1, 1, 0, 0});
    gm->SetCurrentState(GameState::Infection);
    const int before = AutoMerges();
    EXPECT_TRUE(gm->AutoMerge(false));
    EXPECT_TRUE(gm->AutoMerge(false));
    EXPECT_EQ(gm->afkAutoMerge, 2);
    EXPECT_EQ(Levels()[0], 1);  // nothing moved yet
    EXPECT_EQ(AutoMerges(), before);
    gm->SetCurrentState(GameState::Transitioning);
    gm->ResolveTimeAway();
    EXPECT_EQ(AutoMerges() - before, 2);
    EXPECT_EQ(Levels(), (std::vector<int>{2, -1, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
}

TEST_F(AutoMerge, TheMergeGlidesTheLaterMonsterOntoTheEarlier) {
    Board({4, -1, -1, 4});
    Node* holder = gm->mergeSlots[3]->avatarHolder;
    const Vec2 start = holder->WorldPosition(), target = gm->mergeSlots[0]->AnchorWorldPos();
    ASSERT_TRUE(gm->AutoMerge(false));
    d.Step(8);  // half of the quarter-second glide
    const Vec2 mid = holder->WorldPosition();
    EXPECT_LT(mid.x, start.x - 100);
    EXPECT_GT(mid.x, target.x + 100);
    EXPECT_EQ(gm->mergeSlots[3]->State(), TileState::Merging);
    d.Step(10);
    EXPECT_EQ(Levels()[0], 5);
    EXPECT_FALSE(gm->mergeSlots[3]->IsActive());
}

TEST_F(AutoMerge, TimeBoughtOrClaimed) {
    struct Case {
        const char* what;
        double runningMinutes;  // < 0: idle
        bool fromGems;
        bool added;
        double minutesAfter;
    };
    const Case cases[] = {
        {"idle, claimed", -1, false, true, 5},      {"idle, bought", -1, true, true, 10},
        {"30 left, claimed", 30, false, false, 30}, {"20 left, claimed", 20, false, true, 25},
        {"25 left, claimed", 25, false, true, 30},  {"running, bought", 3, true, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        merger->LoadDefault();
        d.Advance(2.1f);  // a running routine sees its end passed and stops
        ASSERT_FALSE(merger->currentlyMerging);
        if (c.runningMinutes >= 0) merger->AddMinutesToAutoMerge(static_cast<int>(c.runningMinutes));
        EXPECT_EQ(merger->StartMerging(c.fromGems), c.added);
        EXPECT_NEAR(merger->GetMinutesRemaining(), c.minutesAfter, 1.0 / 60);
    }
}

TEST_F(AutoMerge, PausesAfterEachMergeAsLongAsASpawnTakesUpToTwoSeconds) {
    for (float spawn : {1.5f, 6.0f}) {
        SCOPED_TRACE(spawn);
        gm->maxSpawnTime = spawn;
        Board({0, 0, 0, 0, 0, 0, 0, 0});
        merger->LoadDefault();
        d.Advance(2.1f);
        const int before = AutoMerges();
        merger->AddMinutesToAutoMerge(5);  // the first merge starts at once
        const float pause = std::min(2.0f, spawn);
        d.Advance(0.3f);
        EXPECT_EQ(AutoMerges() - before, 1);
        d.Advance(pause - 0.1f);  // the second has started but is still gliding
        EXPECT_EQ(AutoMerges() - before, 1);
        d.Advance(0.2f);
        EXPECT_EQ(AutoMerges() - before, 2);
    }
}

TEST_F(AutoMerge, StopsWhenTheTimeIsUpUnlessSwitchedOn) {
    merger->AddMinutesToAutoMerge(1);
    EXPECT_TRUE(merger->currentlyMerging);
    d.Advance(61);
    EXPECT_FALSE(merger->currentlyMerging);
    EXPECT_EQ(merger->GetMinutesRemaining(), -1);
    EXPECT_TRUE(merger->Toggle());
    d.Advance(120);
    EXPECT_TRUE(merger->currentlyMerging);
    EXPECT_FALSE(merger->Toggle());
    d.Advance(2);
    EXPECT_FALSE(merger->currentlyMerging);
    // A saved end already past does not start it, even with the switch on.
    merger->Load(SaveDateTime(d.Clock().Now().AddMinutes(-1)), true);
    d.Step(1);
    EXPECT_FALSE(merger->currentlyMerging);
    merger->Load("not a date", false);
    EXPECT_FALSE(merger->currentlyMerging);
}

}  // namespace
}  // namespace lk
