/*
 * Plays the gem vault through its icon, buttons and reminder, and checks that the vault's count,
 * the player's diamonds and the texts on screen agree. Each test sets the vault's fields first
 * where it needs a certain state, then acts by clicks or a merge and steps frames so that the
 * screens can follow. Time limits are tested by moving the fake clock, not by waiting.
 */
#include "engine/ui/Widgets.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/StatTracker.h"
#include "game/rewards/AdButton.h"
#include "game/rewards/CurrencyBlast.h"
#include "presentation/UIManager.h"
#include "presentation/UIScreen.h"
#include "services/notifications/NotificationDisplay.h"
#include "game/LayoutData.h"
#include "tests/scene/RetentionFixture.h"
#include "tests/scene/Shots.h"

#include <SDL.h>
#include <SDL_image.h>

namespace lk {
namespace {

class VaultScreen : public RetentionFixture {
  protected:
    // Reads the balance afresh on every call, so a test must keep the value from before a click to
    // compare against.
    double Gems() { return CurrencyController::Instance(d.Ctx())->GetCurrency(CurrencyType::Diamonds); }
    void Open() {
        // Goes through the icon as a player does. The 20 frames give the screen time to open
        // before its state is checked.
        ASSERT_TRUE(d.Click(&vaultParts.icon->GetNode()));
        d.Step(20);
        ASSERT_TRUE(vaultParts.screen->IsOpen());
    }
};

TEST_F(VaultScreen, TheIconOpensTheVaultAndClaimAllPaysItOutWithABurst) {
    LayoutData layout;
    std::string error;
    ASSERT_TRUE(LoadLayout(std::string(LAIRKEEP_CONTENT_DIR) + "/layout.json", layout, error)) << error;
    EXPECT_EQ(vaultParts.icon->GetNode().WorldPosition(), layout.vaultIcon);  // where the layout puts it
    EXPECT_TRUE(vaultParts.badge->ActiveSelf());  // a new game's vault can be emptied at once
    // Other sounds may already have been counted, so the test looks for a rise, not a fixed
    // number.
    const int clicks = d.Audio().CountOf("Click");
    Open();
    EXPECT_GT(d.Audio().CountOf("Click"), clicks);
    EXPECT_EQ(vault->vaultGems->text, "100");
    const double before = Gems();
    ASSERT_TRUE(d.Click(&vaultParts.claimAll->GetNode()));
    // The whole vault is paid out at once: 100 leaves the vault and 100 reaches the balance, while
    // the burst of gems is still in flight.
    EXPECT_EQ(Gems(), before + 100);
    EXPECT_EQ(vault->vaultGems->text, "0");
    EXPECT_GT(CurrencyBlast::Instance(d.Ctx())->PiecesInFlight(CurrencyType::Diamonds), 0);
    EXPECT_GT(d.Audio().CountOf("GemSpawn"), 0);
    EXPECT_FALSE(vaultParts.badge->ActiveSelf());
    EXPECT_TRUE(vault->needsFifty->ActiveSelf());
    // Empty, the button explains itself instead.
    ASSERT_TRUE(d.Click(&vaultParts.claimAll->GetNode()));
    EXPECT_EQ(Gems(), before + 100);
    EXPECT_EQ(NotificationDisplay::Instance(d.Ctx())->displayText->text, Vault::kTooFewText);
    EXPECT_TRUE(vault->pulsing);
    d.Back();
    d.Step(20);
    EXPECT_FALSE(vaultParts.screen->IsOpen());
    EXPECT_TRUE(UIManager::Instance(d.Ctx())->IsScreenClear());
}

TEST_F(VaultScreen, TheFreeTakeGivesTenThenWaitsAQuarterHour) {
    // Set before the screen opens. With 30 gems, two takes of ten leave 10, so the vault never
    // runs dry during the test.
    vault->gemsInVault = 30;
    Open();
    Node* take = &vaultParts.claimTen->GetNode();
    EXPECT_EQ(vault->claimTenCount->text, "0/5 Today");
    const double before = Gems();
    ASSERT_TRUE(d.Click(take));
    EXPECT_EQ(Gems(), before + 10);
    EXPECT_EQ(vault->gemsInVault, 20);
    EXPECT_EQ(vault->vaultGems->text, "20");
    // The same label shows the day's count while a take is ready and the remaining wait, as
    // minutes and seconds, while it is not.
    EXPECT_EQ(vault->claimTenCount->text, "15:00");
    EXPECT_FALSE(vaultParts.claimTen->button->interactable);
    // The click still lands on the grey button and so returns true. That nothing was paid is
    // proved by the balance.
    ASSERT_TRUE(d.Click(take));  // grey: nothing
    EXPECT_EQ(Gems(), before + 10);
    // A quarter of an hour later the button is green again.
    d.Clock().Set(d.Clock().Now().AddMinutes(15));
    // A little over a second of frames, so that the label and the button can catch up with the
    // moved clock.
    d.Step(70);
    EXPECT_EQ(vault->claimTenCount->text, "1/5 Today");
    EXPECT_TRUE(vaultParts.claimTen->button->interactable);
    ASSERT_TRUE(d.Click(take));
    EXPECT_EQ(Gems(), before + 20);
    EXPECT_EQ(vault->gemsInVault, 10);
}

TEST_F(VaultScreen, MergesFillTheVaultAndAFullOneSaysSo) {
    // One gem short of 450. The merge counter is put at 14, so the merge below is the fifteenth,
    // and it brings the vault from 449 to 450.
    vault->gemsInVault = 449;
    StatTracker::Instance(d.Ctx())->SetStat("merges", 14);
    // Merging two monsters of index 0 stays far below this, so the result does not count as a new
    // highest monster.
    gm->highestReached = 20;
    Board({0, 0});
    gm->Merge(gm->mergeSlots[0], gm->mergeSlots[1], true, false);
    d.Step(20);
    EXPECT_EQ(vault->gemsInVault, 450);
    ASSERT_TRUE(vaultParts.reminder->IsOpen());
    EXPECT_NE(vault->reminderText->text.find("450"), std::string::npos);
    // This one button both closes the reminder and opens the vault, so both screens are checked
    // afterwards.
    ASSERT_TRUE(d.Click(&vaultParts.reminderOpen->GetNode()));
    d.Step(20);
    EXPECT_FALSE(vaultParts.reminder->IsOpen());
    EXPECT_TRUE(vaultParts.screen->IsOpen());
    EXPECT_EQ(vault->vaultGems->text, "450");
}

TEST_F(VaultScreen, TheVaultCardIsDrawnOverTheDimmedBoard) {
    // Both values differ from those of a new game, so the texts checked at the end must come from
    // these fields.
    vault->gemsInVault = 137;
    vault->claimedToday = 2;
    Open();
    d.Step(30);
    const std::string path = SceneShot(d.Ctx(), "vault");
    SDL_Surface* shot = IMG_Load(path.c_str());
    ASSERT_NE(shot, nullptr);
    const SDL_Color card = ShotPixel(shot, {200, 960});  // parchment
    EXPECT_GT(card.r, 180);
    EXPECT_GT(card.g, 150);
    SDL_FreeSurface(shot);
    EXPECT_EQ(vault->vaultGems->text, "137");
    EXPECT_EQ(vault->claimTenCount->text, "2/5 Today");
}

}  // namespace
}  // namespace lk
