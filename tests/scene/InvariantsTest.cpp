/*
 * Checks that CheckInvariants passes on a healthy game and names the fault on a damaged one. Each
 * table row holds a function that damages one piece of state and a fragment of the message
 * expected for it. The loop boots a new game per row, confirms that it passes, applies the damage
 * and looks for the fragment, so no row can influence another.
 */
#include "BoardFixture.h"
#include "app/Invariants.h"
#include "game/board/MonsterAvatar.h"
#include "game/combat/ZoneManager.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/StatTracker.h"
#include "game/match3/MatchManager.h"
#include "game/match3/MatchPiece.h"
#include "game/spirits/ForestSpiritManager.h"
#include "presentation/UIManager.h"
#include "tests/scene/SceneOptions.h"

#include <cmath>
#include <functional>

namespace lk {
namespace {

class Invariants : public BoardFixture {};

TEST_F(Invariants, HoldInAFreshGameAndNameWhatBreaks) {
    EXPECT_EQ(CheckInvariants(d.Ctx()), "");
    struct Case {
        const char* what;
        // Writes straight into the state, past the game's own methods, to reach conditions that
        // normal play should not produce.
        std::function<void(GameContext&, GameManager&)> breakIt;
        // Only a part of the report has to match, so other findings may stand beside it.
        const char* message;
    };
    const Case cases[] = {
        {"gold", [](GameContext& c, GameManager&) { CurrencyController::Instance(c)->totalGold = NAN; },
         "the balance of gold is nan"},
        {"gems", [](GameContext& c, GameManager&) { CurrencyController::Instance(c)->totalDiamonds = -1; },
         "the balance of gems is -1"},
        {"statistic", [](GameContext& c, GameManager&) { StatTracker::Instance(c)->statData["merges"] = -3; },
         "the statistic \"merges\" is -3"},
        {"shared entry",
         [](GameContext&, GameManager& gm) {
             // Slot 1 is given the indexes slot 0 already holds, so two slots point at one monster
             // entry.
             gm.mergeSlots[1]->Setup(gm.mergeSlots[0]->AvatarIndex(), gm.mergeSlots[0]->ItemIndex(), false,
                                     false);
         },
         "sits on both MergeSlot0 and MergeSlot1"},
        {"lost monster", [](GameContext&, GameManager& gm) { gm.mergeSlots[0]->SetupEmpty(false); },
         "is on no slot"},
        {"freed entry",
         [](GameContext&, GameManager& gm) {
             // The slot keeps pointing at the entry while the entry says it is free.
             gm.activeMonsters[gm.mergeSlots[0]->AvatarIndex()].inUse = false;
         },
         "which no monster uses"},
        {"stray figure",
         [](GameContext& c, GameManager& gm) {
             // The figure is put into slot 5's holder without an entry in the monster list.
             MonsterAvatar::Create(c, gm.mergeSlots[5]->avatarHolder, gm.GetWorldMonster(0).avatar, 1);
         },
         "belongs to no monster"},
        {"zone", [](GameContext& c, GameManager&) { ZoneManager::Instance(c)->killedThisLevel = 999; },
         "zone 1 counts 999 kills"},
        {"spirit in two slots",
         [](GameContext& c, GameManager&) {
             auto* sm = ForestSpiritManager::Instance(c);
             // One card collects the spirit first; otherwise the slots would hold a spirit that is
             // not collected, which is a different fault with a row of its own.
             sm->GetSpirit(0)->IncrementCards(1);
             sm->Assign(0, 0, false);
             // The slot comes first in Assign, so spirit 0 lands in slots 0 and 2.
             sm->Assign(2, 0, false);
         },
         "spirit 0 sits in both slot 0 and slot 2"},
        {"locked spirit in a slot",
         [](GameContext& c, GameManager&) { ForestSpiritManager::Instance(c)->slots[1] = 3; },
         "spirit slot 1 holds 3, which is not collected"},
        {"spirit level",
         [](GameContext& c, GameManager&) {
             ForestSpiritManager::Instance(c)->GetSpirit(2)->currentLevel = 40;
         },
         "spirit 2 is at level 40"},
        {"spirit cards",
         [](GameContext& c, GameManager&) {
             ForestSpiritManager::Instance(c)->GetSpirit(4)->currentCards = -2;
         },
         "spirit 4 holds -2 cards"},
        {"match run left standing",
         [](GameContext& c, GameManager&) {
             auto* board = ObjectFinder::FindFirst<MatchManager>(c);
             board->StartGame();
             // Columns 1 and 2 of row 0 take the type of column 0, which makes a run of three.
             // StartGame has to come before, as it fills the board.
             for (int col = 1; col < 3; ++col) board->At(col, 0)->type = board->At(0, 0)->type;
         },
         "match board: a run is left standing on an idle board"},
        {"match cell empty",
         [](GameContext& c, GameManager&) {
             auto* board = ObjectFinder::FindFirst<MatchManager>(c);
             board->StartGame();
             board->At(3, 4)->type = nullptr;
         },
         "match board: cell (3, 4) is empty"},
        {"screens locked after the tutorial",
         [](GameContext& c, GameManager&) { UIManager::Shared(c).allLocked = true; },
         "the tutorial is done but the screens are still locked"},
        {"spawns paused after the tutorial", [](GameContext&, GameManager& gm) { gm.SetSpawnPaused(true); },
         "the tutorial is done but spawning is still paused"},
        {"error", [](GameContext& c, GameManager&) { c.log.Error("boom"); }, "1 error(s) logged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixed seed gives each row the same starting game, so slot 0 holds a monster whenever
        // a row relies on it.
        TestDriver fresh(21);
        std::string error;
        ASSERT_TRUE(BootGame(fresh.Ctx(), LAIRKEEP_CONTENT_DIR, PastTutorial(), error)) << error;
        fresh.Step(2);
        GameManager* g = GameManager::Instance(fresh.Ctx());
        // Passing before the damage proves that the message found afterwards comes from breakIt.
        ASSERT_EQ(CheckInvariants(fresh.Ctx()), "");
        c.breakIt(fresh.Ctx(), *g);
        EXPECT_NE(CheckInvariants(fresh.Ctx()).find(c.message), std::string::npos)
            << CheckInvariants(fresh.Ctx());
    }
}

}  // namespace
}  // namespace lk
