/*
 * Runs the upgrade screen inside the full game scene, from the player's gold through a purchase to
 * the values the board plays by. One test sets the gold so that one row can be bought, then
 * compares the rows' state, the text colours and the pixels of a screenshot before it clicks. The
 * other skips the screen and calls the manager directly, checking that the game controller's
 * fields follow both a purchase and a prestige.
 */
#include "engine/sdl/SdlBackend.h"
#include "tests/scene/Shots.h"
#include "engine/ui/Widgets.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/UpgradeManager.h"
#include "game/economy/UpgradeSlot.h"
#include "persistence/SaveManager.h"
#include "tests/scene/BoardFixture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>

namespace lk {
namespace {

using UpgradeScreen = BoardFixture;

TEST_F(UpgradeScreen, OpensFromTheBottomBarWithOneRowAffordableAndTheRestNot) {
    auto* upgrades = UpgradeManager::Instance(d.Ctx());
    ASSERT_NE(upgrades, nullptr);
    ASSERT_NE(SaveManager::Instance(d.Ctx()), nullptr) << "the game scene has no save manager";
    auto* cc = CurrencyController::Instance(d.Ctx());
    // Adding the difference brings the balance to exactly 3000 whatever the scene started with.
    cc->AddCurrency(3000 - cc->CurrentGold(), CurrencyType::Gold);  // the spawn level, nothing else
    Node* badge = d.Find("Canvas/BottomBar/upgrades/Badge");
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->ActiveSelf());

    ASSERT_TRUE(d.Click("Canvas/BottomBar/upgrades"));
    d.Advance(0.5f);
    UpgradeSlot* level = upgrades->levelUpgrade.slot;
    UpgradeSlot* speed = upgrades->speedUpgrade.slot;
    EXPECT_TRUE(level->Usable());
    EXPECT_FALSE(speed->Usable());
    EXPECT_EQ(level->costText->color, UpgradeSlot::kAffordable);
    EXPECT_EQ(speed->costText->color, UpgradeSlot::kUnaffordable);

    std::string path = SceneShot(d.Ctx(), "upgrades");
    SDL_Surface* s = IMG_Load(path.c_str());
    ASSERT_NE(s, nullptr);
    // The affordable button is gold, the other pale; both sit where their rows put them.
    auto face = [&](UpgradeSlot* row) {
        // The sample point is off the button's centre and follows the row's own position, so both
        // rows are measured at the same place on their buttons.
        return ShotPixel(s, row->button->GetNode().WorldPosition() + Vec2{-60, -40});
    };
    SDL_Color gold = face(level), pale = face(speed);
    // Red minus blue measures how golden a face is. The bounds leave a gap: the affordable face
    // must exceed 80 and the other stay under 60, so a difference of 70 would fail both checks.
    EXPECT_GT(gold.r, gold.b + 80) << int(gold.r) << "," << int(gold.g) << "," << int(gold.b);
    EXPECT_LT(pale.r - pale.b, 60) << int(pale.r) << "," << int(pale.g) << "," << int(pale.b);
    SDL_FreeSurface(s);

    // Bought: the row moves on a level and the badge goes, as nothing more is affordable.
    ASSERT_TRUE(d.Click(&level->button->GetNode()));
    // The stored level counts from 0 and the label from 1, so level 1 reads "Level 2".
    EXPECT_EQ(upgrades->levelUpgrade.currentLevel, 1);
    EXPECT_EQ(level->levelText->text, "Level 2");
    EXPECT_FALSE(badge->ActiveSelf());
    EXPECT_EQ(gm->currentStartIndex, 1);  // the game controller spawns a level higher now
    EXPECT_EQ(d.Ctx().log.ErrorCount(), 0);
}

TEST_F(UpgradeScreen, TheGameControllerFollowsEveryUpgrade) {
    auto* upgrades = UpgradeManager::Instance(d.Ctx());
    ASSERT_NE(upgrades, nullptr);
    auto* cc = CurrencyController::Instance(d.Ctx());
    cc->AddCurrency(1e9, CurrencyType::Gold);
    upgrades->AutoUpgrade();
    EXPECT_EQ(gm->currentStartIndex, 1);
    EXPECT_EQ(gm->maxSpawnTime, 5.9f);
    // The controller holds chances as fractions, so 0.125 percent is stored as 0.00125. The
    // division can round, hence the comparison with a tolerance.
    EXPECT_FLOAT_EQ(gm->gemMergeChance, 0.125f / 100);
    EXPECT_FLOAT_EQ(gm->doubleSpawnChance, 0.2f / 100);
    EXPECT_FLOAT_EQ(gm->spawnHigherChance, 0.1f / 100);
    // Prestige must reach the controller too: the start index drops from 1 to 0 and the longest
    // spawn time returns from 5.9 to 6.0.
    upgrades->Prestige();
    EXPECT_EQ(gm->currentStartIndex, 0);
    EXPECT_EQ(gm->maxSpawnTime, 6.0f);
    EXPECT_EQ(gm->gemMergeChance, 0);
}

}  // namespace
}  // namespace lk
