/*
 * Drives the daily reward calendar as a player would, with clicks, the back key and a clock moved
 * by hand, and checks both what the screens show and what a claim changes behind them. The helpers
 * open the calendar and claim through two screens, running frames after each click before they
 * look at the result. Where the screens don't matter, a test claims on the reward object directly.
 * Days are counted from zero in code and from one in the texts, so tile 3 reads "Day 4".
 */
#include "engine/ui/Widgets.h"
#include "game/economy/CurrencyController.h"
#include "game/rewards/ChestManager.h"
#include "game/rewards/CurrencyBlast.h"
#include "game/rewards/DailyRewardTile.h"
#include "game/rewards/RetentionStatics.h"
#include "presentation/UIManager.h"
#include "presentation/UIScreen.h"
#include "game/LayoutData.h"
#include "tests/scene/RetentionFixture.h"
#include "tests/scene/Shots.h"

#include <SDL.h>
#include <SDL_image.h>

namespace lk {
namespace {

class DailyScreen : public RetentionFixture {
  protected:
    double Gems() { return CurrencyController::Instance(d.Ctx())->GetCurrency(CurrencyType::Diamonds); }
    // A failed ASSERT returns from this helper only, and the test that called it runs on.
    void Open() {
        ASSERT_TRUE(d.Click(&dailyParts.icon->GetNode()));
        d.Step(20);
        ASSERT_TRUE(dailyParts.menu->IsOpen());
        // One tile for each reward: Tile(i) relies on it to reach a day by its index.
        ASSERT_EQ(daily->allTiles.size(), daily->allRewards.size());
    }
    // Today's reward through the calendar's button and the popup's.
    void ClaimThroughTheScreens() {
        ASSERT_TRUE(d.Click(&dailyParts.claimToday->GetNode()));
        d.Step(20);
        ASSERT_TRUE(dailyParts.popup->IsOpen());
        ASSERT_TRUE(d.Click(&dailyParts.popupClaim->GetNode()));
        d.Step(20);
    }
    // at() throws on a bad index, a negative one included, since the cast turns it into a huge
    // number.
    DailyRewardTile* Tile(int i) { return daily->allTiles.at(static_cast<size_t>(i)); }
};

TEST_F(DailyScreen, TheIconOpensTheCalendarAndTodaysRewardIsClaimedWithABurst) {
    LayoutData layout;
    std::string error;
    ASSERT_TRUE(LoadLayout(std::string(LAIRKEEP_CONTENT_DIR) + "/layout.json", layout, error)) << error;
    EXPECT_EQ(dailyParts.icon->GetNode().WorldPosition(), layout.dailyIcon);  // where the layout puts it
    Open();
    EXPECT_EQ(daily->dayText->text, "Day 1");
    EXPECT_TRUE(Tile(0)->outline->ActiveSelf());
    EXPECT_TRUE(Tile(0)->glow->ActiveSelf());
    EXPECT_FALSE(Tile(0)->grey->ActiveSelf());
    for (int i = 1; i < 7; ++i) EXPECT_TRUE(Tile(i)->grey->ActiveSelf()) << i;
    EXPECT_EQ(Tile(0)->text->text, "10 Gems");
    const double before = Gems();
    // Counted before the claim, so that only the sound of the claim itself is measured.
    const int bonus = d.Audio().CountOf("Bonus");
    ClaimThroughTheScreens();
    EXPECT_EQ(Gems(), before + 10);
    // The balance above is already up by 10 while pieces still fly: the payment does not wait for
    // the burst to land.
    EXPECT_GT(CurrencyBlast::Instance(d.Ctx())->PiecesInFlight(CurrencyType::Diamonds), 0);
    EXPECT_EQ(d.Audio().CountOf("Bonus"), bonus + 1);
    EXPECT_FALSE(dailyParts.popup->IsOpen());
    EXPECT_TRUE(Tile(0)->checkmark->ActiveSelf());
    EXPECT_FALSE(Tile(0)->glow->ActiveSelf());
    EXPECT_FALSE(dailyParts.claimToday->GetNode().ActiveSelf());
    EXPECT_TRUE(daily->waitText->ActiveSelf());
    EXPECT_EQ(d.Ctx().Statics<RetentionStatics>().dailyClaims, 1);
    // One press is enough, as the claim has already closed the popup.
    d.Back();
    d.Step(20);
    EXPECT_FALSE(dailyParts.menu->IsOpen());
    EXPECT_TRUE(UIManager::Instance(d.Ctx())->IsScreenClear());

    // The next day the calendar offers day 2, and its gold.
    d.Clock().Set(d.Clock().Now().AddDays(1));
    Open();
    EXPECT_EQ(daily->dayText->text, "Day 2");
    EXPECT_TRUE(Tile(0)->checkmark->ActiveSelf());
    EXPECT_TRUE(Tile(1)->glow->ActiveSelf());
    ClaimThroughTheScreens();
    // Counted from zero: 1 is "Day 2".
    EXPECT_EQ(daily->lastClaimedDay, 1);
    EXPECT_TRUE(Tile(1)->checkmark->ActiveSelf());
}

TEST_F(DailyScreen, ATileThatIsNotTodaysOpensItsPopupButClaimsNothing) {
    Open();
    ASSERT_TRUE(d.Click(&Tile(3)->GetNode()));
    d.Step(20);
    ASSERT_TRUE(dailyParts.popup->IsOpen());
    EXPECT_EQ(daily->popupDay->text, "Day 4");
    EXPECT_FALSE(daily->popupClaim->ActiveSelf());
    EXPECT_TRUE(daily->popupLocked->ActiveSelf());
    const double before = Gems();
    // The button is hidden, so the claim is called directly: day index 3 must be refused by the
    // claim itself, not just by the screen.
    daily->ClaimSelected();
    EXPECT_TRUE(dailyParts.popup->IsOpen());
    EXPECT_EQ(Gems(), before);
    // -1 stands for no day claimed yet; 0 would mean the first.
    EXPECT_EQ(daily->lastClaimedDay, -1);
    // The back key closes the popup, then the calendar.
    d.Back();
    d.Step(20);
    EXPECT_FALSE(dailyParts.popup->IsOpen());
    EXPECT_TRUE(dailyParts.menu->IsOpen());
    d.Back();
    d.Step(20);
    EXPECT_FALSE(dailyParts.menu->IsOpen());
}

TEST_F(DailyScreen, TheBadgeShowsOnceTheForestHasEarnedTenThousandGold) {
    EXPECT_FALSE(dailyParts.badge->ActiveSelf());
    CurrencyController::Instance(d.Ctx())->totalGoldEver = 20000;
    d.Advance(61);
    EXPECT_TRUE(dailyParts.badge->ActiveSelf());
    // No frame is run after this, so the claim itself has to take the badge away.
    ASSERT_TRUE(daily->Claim(0));
    EXPECT_FALSE(dailyParts.badge->ActiveSelf());
}

TEST_F(DailyScreen, TheCalendarShowsClaimedTodayAndComingDays) {
    // Three days claimed, the fourth waiting.
    for (int day = 0; day < 3; ++day) {
        // Claim first, then move the clock: after the third pass indices 0 to 2 are claimed and
        // the clock stands on index 3.
        ASSERT_TRUE(daily->Claim(day));
        d.Clock().Set(d.Clock().Now().AddDays(1));
    }
    // Day 3 gave a chest: its reveal goes first.
    ChestManager::Instance(d.Ctx())->Close();
    d.Step(40);
    Open();
    d.Step(30);
    const std::string path = SceneShot(d.Ctx(), "daily_calendar");
    // The surface belongs to the test, which frees it once the pixel is read.
    SDL_Surface* shot = IMG_Load(path.c_str());
    ASSERT_NE(shot, nullptr);
    const SDL_Color card = ShotPixel(shot, {100, 1200});
    EXPECT_GT(card.r, 150);  // the parchment card, not the dark board
    SDL_FreeSurface(shot);
    EXPECT_TRUE(Tile(2)->checkmark->ActiveSelf());
    EXPECT_TRUE(Tile(3)->glow->ActiveSelf());
    EXPECT_TRUE(Tile(6)->grey->ActiveSelf());
    // And the day's popup over it.
    ASSERT_TRUE(d.Click(&dailyParts.claimToday->GetNode()));
    d.Step(30);
    SceneShot(d.Ctx(), "daily_popup");
    EXPECT_EQ(daily->popupDay->text, "Day 4");
}

}  // namespace
}  // namespace lk
