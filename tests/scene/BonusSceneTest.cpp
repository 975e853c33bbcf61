/*
 * Runs the two timed bonuses, double income and the auto-merger, in the whole scene: started from
 * the menu's buttons, working the board alone, and carried over a restart. The menu tests share
 * one booted game, while the restart test boots several games in turn, each reading what the one
 * before it saved. Time passes by playing frames within a game, or by booting the next one at a
 * later date.
 */
#include "BoardFixture.h"
#include "tests/scene/RestartFixture.h"
#include "tests/scene/Shots.h"
#include "app/GameScene.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/board/AutoMerger.h"
#include "game/economy/BonusManager.h"
#include "game/economy/CurrencyController.h"
#include "persistence/SaveManager.h"
#include "presentation/UIScreen.h"

namespace lk {
namespace {

class BonusMenu : public BoardFixture {
  protected:
    BonusManager* Bonus() { return BonusManager::Instance(d.Ctx()); }
};

TEST_F(BonusMenu, OpenedFromTheBottomBarItsButtonsStartBothBonuses) {
    gm->highestReached = 6;  // no celebration of a first merge gets in the way
    Board({2, 0, 3, 1, 0, 2, 4, 1, 3, 5, 0, -1});
    ASSERT_TRUE(d.Click("Canvas/BottomBar/bonuses"));
    // Half a second lets the card finish opening before its buttons are pressed.
    d.Advance(0.5f);
    BonusManager* bonus = Bonus();
    ASSERT_TRUE(bonus->bonusScreen->IsOpen());
    ASSERT_TRUE(d.Click("Canvas/Screens/Bonuses/Card/Body/DoubleIncome/FreeDouble"));
    ASSERT_TRUE(d.Click("Canvas/Screens/Bonuses/Card/Body/AutoMerge/FreeAutoMerge"));
    // Long enough for each countdown to tick once, from the full 15 and 5 minutes to 14:59 and
    // 04:59.
    d.Advance(1.2f);
    EXPECT_EQ(gm->bonusMult, 2);
    EXPECT_TRUE(bonus->autoMerger->currentlyMerging);
    EXPECT_EQ(bonus->doubleTime->text, "14:59");
    EXPECT_EQ(bonus->mergeTime->text, "04:59");
    // The gem price is greyed out while the auto-merger runs.
    EXPECT_FALSE(bonus->autoMergeGems->interactable);
    EXPECT_GE(d.Audio().CountOf("Bonus"), 1);
    SceneShot(d.Ctx(), "bonus-menu");
    d.Back();
    d.Advance(0.5f);
    // On the main view the badges carry the times; a tap on one opens the menu again.
    EXPECT_TRUE(bonus->doubleNotification->ActiveInHierarchy());
    EXPECT_TRUE(bonus->mergeNotification->ActiveInHierarchy());
    SceneShot(d.Ctx(), "bonus-badges");
    ASSERT_TRUE(d.Click(bonus->mergeNotification));
    d.Advance(0.5f);
    EXPECT_TRUE(bonus->bonusScreen->IsOpen());
}

TEST_F(BonusMenu, TheAutoMergerWorksTheBoardByItself) {
    // With spawning paused no new monster can join the board and change which pairs there are.
    gm->SetSpawnPaused(true);
    Board({2, 2, 1, 1, 0, 0});
    Bonus()->FreeAutoMerge();
    d.Advance(8);
    // Three passes: 2+2, 1+1, 0+0, each two seconds apart, then the new 3 and its kin wait.
    EXPECT_EQ(gm->mergeSlots[0]->ItemIndex(), 3);
    // Each result stays in the first slot of its pair: 1+1 leaves a 2 here, and 0+0 leaves a 1 in
    // slot 4.
    EXPECT_EQ(gm->mergeSlots[2]->ItemIndex(), 2);
    EXPECT_EQ(gm->mergeSlots[4]->ItemIndex(), 1);
    EXPECT_GE(GameManager::Shared(d.Ctx()).autoMerges, 3);
}

class BonusRestart : public RestartFixture {
  protected:
    // Starts a game at the given time. The manager is fetched again on each boot because it
    // belongs to that boot's context; a pointer kept from the game before must not be used.
    void Boot(const DateTime& now) {
        ASSERT_NO_FATAL_FAILURE(BootAt(now, 5));
        d->Step(2);
        bonus = BonusManager::Instance(d->Ctx());
        ASSERT_NE(bonus, nullptr);
    }
    BonusManager* bonus = nullptr;
};

TEST_F(BonusRestart, RunningBonusesComeBackWithTheirTimeLeft) {
    ASSERT_NO_FATAL_FAILURE(Boot(DateTime(2024, 5, 1, 9, 0, 0)));
    bonus->FreeDouble();
    bonus->FreeAutoMerge();
    d->Advance(60);
    SaveManager::ForceSave(d->Ctx());
    const DateTime saved = d->Clock().Now();

    ASSERT_NO_FATAL_FAILURE(Boot(saved.AddSeconds(120)));  // two minutes closed count against both
    EXPECT_TRUE(bonus->isDoubleActive);
    EXPECT_EQ(GameManager::Instance(d->Ctx())->bonusMult, 2);
    // 15 minutes granted, less one played and two closed, leaves 12.
    EXPECT_NEAR(bonus->DoubleSecondsLeft(), 12 * 60, 2);
    EXPECT_TRUE(bonus->autoMerger->currentlyMerging);
    // By the same sum 5 - 1 - 2 leaves 2 minutes; the tolerance of 0.05 is three seconds.
    EXPECT_NEAR(bonus->autoMerger->GetMinutesRemaining(), 2, 0.05);
    EXPECT_TRUE(bonus->doubleNotification->ActiveSelf());
    EXPECT_TRUE(bonus->mergeNotification->ActiveSelf());
    SaveManager::ForceSave(d->Ctx());

    // The new date is worked out from the old game's clock before the boot replaces it. An hour is
    // far more than the 12 and 2 minutes that were left.
    ASSERT_NO_FATAL_FAILURE(Boot(d->Clock().Now().AddHours(1)));  // both ran out while closed
    EXPECT_FALSE(bonus->isDoubleActive);
    EXPECT_EQ(GameManager::Instance(d->Ctx())->bonusMult, 1);
    EXPECT_FALSE(bonus->autoMerger->currentlyMerging);
    EXPECT_FALSE(bonus->mergeNotification->ActiveSelf());
}

}  // namespace
}  // namespace lk
