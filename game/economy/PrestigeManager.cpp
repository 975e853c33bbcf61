#include "game/economy/PrestigeManager.h"

#include "engine/core/Format.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/board/GameManager.h"
#include "game/combat/EnemyManager.h"
#include "game/combat/ZoneManager.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/StatTracker.h"
#include "game/economy/UpgradeManager.h"
#include "persistence/SaveManager.h"
#include "presentation/UIScreen.h"
#include "services/notifications/NotificationDisplay.h"

#include <cmath>
#include <typeindex>

namespace lk {

namespace {

std::string Multiplier(double m) {
    // Two decimals while the step of one point (0.01) still shows, fewer once the number grows.
    if (m < 10) return Format("x{0}", fmt::format("{:.2f}", m));
    if (m < 100) return Format("x{0}", fmt::format("{:.1f}", m));
    return "x" + CurrencyController::CurrencyToString(std::floor(m));
}

}  // namespace

PrestigeManager* PrestigeManager::Instance(GameContext& ctx) {
    return ctx.Instance<PrestigeManager>();
}

void PrestigeManager::Awake() {
    Ctx().RegisterInstance(std::type_index(typeid(PrestigeManager)), this);
}

void PrestigeManager::OnEnable() {
    if (currencyToken_) return;
    currencyToken_ = CurrencyController::OnCurrencyChange(Ctx()).Subscribe([this](CurrencyType type, double) {
        if (type == CurrencyType::Gold) Refresh();
    });
    Refresh();
}

void PrestigeManager::OnDestroy() {
    if (currencyToken_) CurrencyController::OnCurrencyChange(Ctx()).Unsubscribe(currencyToken_);
    Ctx().ForgetInstance(this);
}

double PrestigeManager::PointsToAdd() const {
    auto* cc = CurrencyController::Instance(Ctx());
    return cc ? cc->GetPrestigeToAdd() : 0;
}

double PrestigeManager::MultiplierAfter() const {
    auto* cc = CurrencyController::Instance(Ctx());
    if (!cc) return 1;
    const double points = cc->CurrentPrestige() + PointsToAdd();
    return points > 0 ? points / 100 + 1 : 1;
}

void PrestigeManager::Refresh() {
    auto* cc = CurrencyController::Instance(Ctx());
    if (icon) icon->SetActive(CanReset());
    if (topBarText && cc) topBarText->text = Multiplier(cc->PrestigeMultiplier());
    if (screen && screen->IsOpen()) RefreshScreen();
}

void PrestigeManager::RefreshScreen() {
    auto* cc = CurrencyController::Instance(Ctx());
    if (!cc) return;
    const double add = PointsToAdd();
    if (toAddText) toAddText->text = "+" + CurrencyController::CurrencyToString(add);
    if (heldText)
        heldText->text =
            Format("Points held: {0}", CurrencyController::CurrencyToString(cc->CurrentPrestige()));
    if (multText)
        multText->text = Format("Income {0}  <color=#f5c542>→ {1}</color>",
                                Multiplier(cc->PrestigeMultiplier()), Multiplier(MultiplierAfter()));
    if (resetButton) resetButton->interactable = add >= kMinimumPoints;
    if (confirmText)
        confirmText->text = Format("Give up your gold, board, upgrades and zone for {0} points?",
                                   CurrencyController::CurrencyToString(add));
}

void PrestigeManager::OpenScreen() {
    RefreshScreen();
    if (screen) screen->Open();
}

bool PrestigeManager::BoardSettled() const {
    auto* gm = GameManager::Instance(Ctx());
    if (!gm) return true;
    if (gm->CurrentState() != GameState::MainGame) return false;
    for (MergeSlot* s : gm->AllSlots())
        if (s->State() == TileState::Merging || s->IsDragging()) return false;
    return true;
}

void PrestigeManager::PressConfirm() {
    if (pending_) return;
    if (confirmScreen) confirmScreen->Close();
    if (screen) screen->Close();
    if (BoardSettled()) {
        Reset();
        return;
    }
    pending_ = true;
    StartRoutine(ResetWhenSettled());
}

Routine PrestigeManager::ResetWhenSettled() {
    WaitUntil settled([this] { return BoardSettled(); });
    co_await settled;
    pending_ = false;
    Reset();
}

// The reset, always in this order, all within one frame so that no save can fall between its
// steps; the one save at its end writes the whole new state at once (the save file is replaced
// whole), so a game killed at any moment loads either the state before or the state after.
//   1. award the points (AddPrestige) from the round's gold;
//   2. ResetCurrency: a new round of 50 gold; it also counts the reset (timesReset + 1);
//   3. every upgrade back to level 0 (UpgradeManager::Prestige), which sets the spawn level to 0;
//   4. a new game's board and zone 1, with the hunters of a new game;
//   5. the statistic "resets" + 1;
//   6. save at once.
bool PrestigeManager::Reset() {
    GameContext& c = Ctx();
    auto* cc = CurrencyController::Instance(c);
    if (!cc) return false;
    const double points = cc->GetPrestigeToAdd();
    if (points < kMinimumPoints) return false;
    cc->AddPrestige(points);
    cc->ResetCurrency();
    if (auto* upgrades = UpgradeManager::Instance(c)) upgrades->Prestige();
    // The board before the zone: the new hunters' health follows the monsters they will face.
    if (auto* gm = GameManager::Instance(c)) gm->ResetToNewBoard();
    if (auto* enemies = EnemyManager::Instance(c)) enemies->highestDefeated = 0;
    if (auto* zones = ZoneManager::Instance(c)) zones->ResetToFirstZone();
    if (auto* stats = StatTracker::Instance(c)) stats->IncrementStat("resets", 1);
    ++resetsThisRun;
    if (auto* saves = SaveManager::Instance(c)) saves->Save();
    // The counters show the new round; everything that follows gold hears of it once.
    cc->RefreshCounters(true, false);
    CurrencyController::OnCurrencyChange(c).Raise(CurrencyType::Gold, cc->CurrentGold());
    c.PlaySound("Victory", 0.75f);
    if (auto* toast = NotificationDisplay::Instance(c))
        toast->Display(Format("New round! Income {0}", Multiplier(cc->PrestigeMultiplier())));
    Refresh();
    return true;
}

}  // namespace lk
