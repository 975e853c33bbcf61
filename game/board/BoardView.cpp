#include "game/board/BoardView.h"

#include "engine/anim/Particles.h"
#include "engine/core/Format.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/board/GameManager.h"
#include "game/economy/CurrencyController.h"
#include "presentation/DynamicValueManager.h"
#include "presentation/UIManager.h"

#include <algorithm>
#include <typeindex>

namespace lk {

namespace {
// The board's sounds and how loud each plays.
constexpr float kSpawnVolume = 0.25f;
constexpr float kMergeVolume = 0.75f;
constexpr float kGemVolume = 0.75f;
constexpr float kSwapVolume = 0.25f;
constexpr float kReviveVolume = 0.25f;
constexpr float kPositiveVolume = 0.75f;
// The merge burst rises a little above the tile's centre.
constexpr Vec2 kMergeBurstOffset{0, -15};
// The hit burst sits on the monster's shoulder.
constexpr Vec2 kHitBurstOffset{20, -60};
// One sweep of the hint hand takes two seconds.
constexpr float kHandSweepsPerSecond = 0.5f;
}  // namespace

BoardView* BoardView::Instance(GameContext& ctx) {
    return ctx.Instance<BoardView>();
}

void BoardView::Awake() {
    GameContext& c = Ctx();
    c.RegisterInstance(std::type_index(typeid(BoardView)), this);
    auto& board = GameManager::Shared(c);
    subs.Add(board.OnSpawnProgress, [this](float fill) { ShowSpawnProgress(fill); });
    subs.Add(board.OnSpawnDisplay, [this](MergeSlot* next) { ShowSpawnDisplay(next); });
    subs.Add(board.OnSpawned, [this](MergeSlot* slot, int, bool second) { ShowSpawned(slot, second); });
    subs.Add(board.OnMerged,
             [this](MergeSlot*, MergeSlot* to, int, bool unlocked) { ShowMerged(to, unlocked); });
    subs.Add(board.OnGemEarned, [this](MergeSlot*, double) { ShowGemEarned(); });
    subs.Add(board.OnSwapped, [this](MergeSlot*, MergeSlot*) { ShowSwapped(); });
    subs.Add(board.OnRevived,
             [this](MergeSlot* slot, bool fromKnockout) { ShowRevived(slot, fromKnockout); });
    subs.Add(board.OnMonsterHit, [this](AttackSlot* slot) { ShowHit(slot); });
    subs.Add(board.OnGlobalMultChange, [this](double mult) { ShowGlobalMult(mult); });
    subs.Add(board.OnIncomeMultRaised, [this](double) { ShowIncomeMultRaised(); });
    subs.Add(board.OnShowAssign, [this] { StartRoutine(DirectToAssign()); });
}

void BoardView::OnDestroy() {
    Ctx().ForgetInstance(this);
}

bool BoardView::ScreenClear() {
    auto* ui = UIManager::Instance(Ctx());
    return !ui || ui->IsScreenClear();
}

void BoardView::ShowSpawnProgress(float fill) {
    if (spawnFill) spawnFill->fillAmount = fill;
}

void BoardView::ShowSpawnDisplay(MergeSlot* next) {
    if (next && spawnIndicator) {
        Vec2 p = next->GetNode().WorldPosition();
        spawnIndicator->SetPosition({p.x, p.y, 0});
    }
    if (spawnFill) spawnFill->GetNode().SetActive(next != nullptr);
}

void BoardView::ShowSpawned(MergeSlot* slot, bool second) {
    // A double spawn bursts twice but is heard once.
    if (!second) Ctx().PlaySound("Spawn", kSpawnVolume);
    if (!spawnParticles || !slot || !ScreenClear()) return;
    spawnParticles->GetNode().SetWorldPosition(slot->AnchorWorldPos());
    spawnParticles->Play();
}

void BoardView::ShowMerged(MergeSlot* to, bool unlocked) {
    if (mergeParticles && to) {
        mergeParticles->GetNode().SetWorldPosition(to->GetNode().WorldPosition() + kMergeBurstOffset);
        mergeParticles->Stop();
        mergeParticles->Play();
    }
    // A new monster's celebration brings its own sound, or plays the merge's while it waits
    // behind an open screen.
    if (!unlocked) Ctx().PlaySound("Merge", kMergeVolume);
}

void BoardView::ShowGemEarned() {
    Ctx().PlaySound("GemSpawn", kGemVolume);
}

void BoardView::ShowSwapped() {
    Ctx().PlaySound("Swap", kSwapVolume);
}

void BoardView::ShowRevived(MergeSlot* slot, bool fromKnockout) {
    if (reviveParticles && slot) {
        reviveParticles->GetNode().SetWorldPosition(slot->AnchorWorldPos());
        reviveParticles->Play();
    }
    // A knockout ending on its own under an open card stays quiet; a revive the player asked for
    // is always heard.
    if (!fromKnockout || ScreenClear()) Ctx().PlaySound("Revive", kReviveVolume);
}

void BoardView::ShowHit(AttackSlot* slot) {
    if (!hitParticles || !slot) return;
    hitParticles->GetNode().SetWorldPosition(slot->AnchorWorldPos() + kHitBurstOffset);
    hitParticles->Play();
}

void BoardView::ShowGlobalMult(double mult) {
    if (incomeMultLabel)
        incomeMultLabel->text =
            Format("Current Income Multiplier: {0}x", CurrencyController::FormatToString(mult));
}

void BoardView::ShowIncomeMultRaised() {
    Ctx().PlaySound("Positive", kPositiveVolume);
}

Routine BoardView::DirectToAssign() {
    auto* gm = GameManager::Instance(Ctx());
    MergeSlot* fromSlot = gm ? gm->GetActiveSlot() : nullptr;
    if (!fromSlot || gm->attackSlots.empty() || !hand) co_return;
    Vec2 from = fromSlot->GetNode().WorldPosition();
    Vec2 to = gm->attackSlots.front()->GetNode().WorldPosition();
    hand->SetActive(true);
    if (!gm->spawnPaused) {
        hand->SetActive(false);
        co_return;
    }
    // Sweeps from a monster to the first attack slot for as long as the tutorial holds the board.
    for (;;) {
        float f = 0;
        while (f < 1) {
            float c = Clamp01(handCurve ? handCurve(f) : f);
            hand->SetWorldPosition(Vec2::Lerp(from, to, c));
            co_await NextFrame();
            f += Ctx().time.deltaTime * kHandSweepsPerSecond;
        }
        if (!gm->spawnPaused) break;
    }
    hand->SetActive(false);
}

}  // namespace lk
