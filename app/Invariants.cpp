/*
 * Looks over the live game state and puts the first contradiction it finds into one sentence.
 * CheckInvariants runs the checks in a fixed order and stops at the first that returns text, so an
 * empty string means the state passed. The checks defined here return empty when the manager they
 * look up does not exist, so they can run on a partly built scene. They keep nothing between
 * calls; each gathers its own maps and sets anew. InvariantWatch drives them from the component
 * update, and its two fields limit it to about one run a second and a single report.
 */
#include "app/Invariants.h"

#include "engine/core/Format.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "game/board/GameManager.h"
#include "game/board/MonsterAvatar.h"
#include "game/combat/ZoneManager.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/StatTracker.h"
#include "game/match3/MatchManager.h"
#include "game/rewards/DailyScene.h"
#include "game/rewards/VaultScene.h"
#include "game/spirits/ForestSpiritManager.h"
#include "game/tutorial/BasicTutorialManager.h"
#include "presentation/UIManager.h"

#include <cmath>
#include <functional>
#include <set>

namespace lk {

namespace {

// NaN and both infinities fail the first test, so a sum gone wrong is caught as well as a negative
// one; zero passes.
bool Sound(double v) {
    return std::isfinite(v) && v >= 0;
}

// Every monster figure in a subtree.
void FiguresUnder(Node& n, std::set<const MonsterAvatar*>& out) {
    // The walk goes on below a figure, so one nested under another is found too.
    if (auto* av = n.GetComponent<MonsterAvatar>()) out.insert(av);
    for (auto& c : n.Children()) FiguresUnder(*c, out);
}

std::string CheckBalances(GameContext& ctx) {
    if (auto* cc = CurrencyController::Instance(ctx)) {
        const std::pair<const char*, double> balances[] = {
            {"gold", cc->totalGold},
            {"gold ever earned", cc->totalGoldEver},
            {"gold this round", cc->totalGoldThisRound},
            {"gems", cc->totalDiamonds},
            {"prestige", cc->prestigeCurrency},
        };
        for (auto& [name, value] : balances)
            if (!Sound(value)) return Format("the balance of {0} is {1}", name, value);
    }
    if (auto* stats = StatTracker::Instance(ctx))
        for (auto& [id, value] : stats->statData)
            if (!Sound(value)) return Format("the statistic \"{0}\" is {1}", id, value);
    return {};
}

// Compares three views of the board: slots against monster entries, entries against slots, and the
// figures in the node tree against those the monsters point to. The first loop fills owner, which
// the second reads; the second fills figures for the last two.
std::string CheckBoard(GameContext& ctx) {
    auto* gm = GameManager::Instance(ctx);
    if (!gm) return {};
    std::map<int, const MergeSlot*> owner;
    std::set<const MonsterAvatar*> figures;
    for (auto* s : gm->AllSlots()) {
        const TileState st = s->State();
        // Only slots in these two states are expected to hold a monster; the entry number of the
        // others is not read.
        if (st != TileState::Active && st != TileState::Merging) continue;
        const int entry = s->AvatarIndex();
        const MonsterObject* m = gm->GetMonster(entry);
        if (!m || !m->inUse)
            return Format("slot {0} holds entry {1}, which no monster uses", s->GetNode().name, entry);
        // emplace keeps the first slot when the entry is already there. If two slots hold entry 4,
        // the second insert fails, it->second still points to the first slot, and the message can
        // name both.
        if (auto [it, fresh] = owner.emplace(entry, s); !fresh)
            return Format("monster entry {0} sits on both {1} and {2}", entry, it->second->GetNode().name,
                          s->GetNode().name);
        if (!m->avatar) return Format("the monster on {0} has no figure", s->GetNode().name);
        if (s->ItemIndex() != m->monsterIndex)
            return Format("slot {0} says level {1}, its monster is level {2}", s->GetNode().name,
                          s->ItemIndex(), m->monsterIndex);
        if (!std::isfinite(m->currentHealth) || m->currentHealth < 0)
            return Format("the monster on {0} has health {1}", s->GetNode().name, m->currentHealth);
    }
    // The index in activeMonsters is the number a slot gives as AvatarIndex, so an entry in use
    // that is not in owner has been lost from the board.
    for (size_t i = 0; i < gm->activeMonsters.size(); ++i) {
        const MonsterObject& m = gm->activeMonsters[i];
        if (!m.inUse) continue;
        if (!owner.count(static_cast<int>(i))) return Format("monster entry {0} is on no slot", i);
        if (m.avatar) figures.insert(m.avatar);
    }
    // Figures on the board and in the hand of a drag all belong to a monster of the board.
    std::set<const MonsterAvatar*> shown;
    for (auto* s : gm->AllSlots())
        if (s->avatarHolder) FiguresUnder(*s->avatarHolder, shown);
    // A figure found only under the drag holder still counts as shown; without this the last loop
    // would report it missing in the middle of a drag.
    if (gm->dragHolder) FiguresUnder(*gm->dragHolder, shown);
    for (const MonsterAvatar* av : shown)
        if (!figures.count(av))
            return Format("a figure of {0} on the board belongs to no monster", av->GetNode().name);
    for (const MonsterAvatar* av : figures)
        if (!shown.count(av))
            return Format("the figure {0} of a monster is not on the board", av->GetNode().name);
    return {};
}

std::string CheckZone(GameContext& ctx) {
    auto* zones = ZoneManager::Instance(ctx);
    if (!zones) return {};
    // Both ends are allowed: with 10 needed, 0 and 10 pass and 11 is reported. The message counts
    // zones from one, currentLevel from zero.
    if (zones->killedThisLevel < 0 || zones->killedThisLevel > zones->required)
        return Format("zone {0} counts {1} kills of {2} needed", zones->currentLevel + 1,
                      zones->killedThisLevel, zones->required);
    return {};
}

// Each spirit in one slot at most, only a collected one, equipped exactly while a slot holds it;
// levels within its table and cards never negative.
std::string CheckSpirits(GameContext& ctx) {
    auto* sm = ForestSpiritManager::Instance(ctx);
    if (!sm) return {};
    std::map<int, size_t> holder;
    for (size_t s = 0; s < sm->slots.size(); ++s) {
        const int i = sm->slots[s];
        // -1 marks an empty slot. Several slots may hold it, so it must not reach the duplicate
        // test.
        if (i == -1) continue;
        const ForestSpirit* spirit = sm->GetSpirit(i);
        if (!spirit) return Format("spirit slot {0} holds {1}, which is no spirit", s, i);
        if (!spirit->Unlocked()) return Format("spirit slot {0} holds {1}, which is not collected", s, i);
        if (auto [it, fresh] = holder.emplace(i, s); !fresh)
            return Format("spirit {0} sits in both slot {1} and slot {2}", i, it->second, s);
    }
    for (int i = 0; i < sm->TotalSpirits(); ++i) {
        const ForestSpirit& s = *sm->GetSpirit(i);
        if (s.currentLevel < -1 || s.currentLevel > s.MaxLevel())
            return Format("spirit {0} is at level {1} of -1 to {2}", i, s.currentLevel, s.MaxLevel());
        if (s.currentCards < 0) return Format("spirit {0} holds {1} cards", i, s.currentCards);
        // Flag and slots must agree both ways, which is why holder is filled from all the slots
        // first. Spirit 3 flagged without a slot gives "spirit 3 is equipped, but no slot holds
        // it".
        if (s.currentlyEquipped != (holder.count(i) > 0))
            return Format("spirit {0} is {1}equipped, but {2} slot holds it", i,
                          s.currentlyEquipped ? "" : "not ", holder.count(i) ? "a" : "no");
    }
    return {};
}

// Once the tutorial is over nothing it held back stays held: screens open and spawns run. While it
// runs its stage is one of its own.
std::string CheckTutorial(GameContext& ctx) {
    auto* tut = BasicTutorialManager::Instance(ctx);
    if (!tut) return {};
    const int stages = static_cast<int>(tut->basicTutorialStages.size());
    if (tut->Running() && (tut->currentStage < 0 || tut->currentStage >= stages))
        return Format("the tutorial runs stage {0} of {1}", tut->currentStage, stages);
    // The locks below count as faults only after completion; until then they may be held.
    if (!tut->TutorialCompleted()) return {};
    if (UIManager::Shared(ctx).allLocked) return "the tutorial is done but the screens are still locked";
    if (auto* gm = GameManager::Instance(ctx); gm && gm->spawnPaused)
        return "the tutorial is done but spawning is still paused";
    return {};
}

}  // namespace

// The match board: every cell holds a piece that knows its place, and no run is left standing
// while the board waits for the player.
std::string CheckMatchBoard(GameContext& ctx) {
    auto* board = ctx.Instance<MatchManager>();  // remembered: the walk to it cost a scene a second
    std::string why;
    if (board && !board->BoardConsistent(why)) return "match board: " + why;
    return {};
}

std::string CheckInvariants(GameContext& ctx, bool countErrors) {
    for (auto check : {CheckBalances, CheckBoard, CheckZone, CheckSpirits, CheckMatchBoard, CheckVault,
                       CheckDaily, CheckTutorial}) {
        std::string broken = check(ctx);
        if (!broken.empty()) return broken;
    }
    // Logged errors come last, so a concrete fault is named in preference to a bare count.
    if (int errors = ctx.log.ErrorCount(); countErrors && errors > 0)
        return Format("{0} error(s) logged", errors);
    return {};
}

void InvariantWatch::Update(float dt) {
    sinceCheck_ += dt;
    // The time goes back to zero rather than down by one, so a long frame brings one check, not
    // several. With frames of 0.4 s the check falls on the third, at 1.2 s.
    if (sinceCheck_ < 1 || reported_) return;
    sinceCheck_ = 0;
    // Errors are reported where they happen; this watch looks for the silent faults.
    std::string broken = CheckInvariants(Ctx(), false);
    if (broken.empty()) return;
    // Stays set from here on; a lasting fault would otherwise add an error line every second.
    reported_ = true;
    Ctx().log.Error(Format("Invariant broken after {0:.1f} s of play: {1}", Ctx().time.time, broken));
}

}  // namespace lk
