/*
 * Runs an endless routine that looks for a slot with a dead avatar and waits for its revival to
 * end before looking again, so one scan handles one monster at a time. Revive adds to progress_
 * frame by frame while StillDown holds, then has GameManager revive the slot, or lets the monster
 * go. targetMonster_ ties the parts together: the removal signal clears it, which ends the revival
 * at its next check.
 */
#include "game/combat/AutoReviver.h"

#include "engine/scene/GameContext.h"
#include "engine/ui/Widgets.h"
#include "game/board/BoardHooks.h"
#include "game/board/GameManager.h"
#include "game/board/MonsterAvatar.h"
#include "game/combat/MonsterKnockoutManager.h"
#include "presentation/DynamicValueManager.h"

#include <cmath>
#include <typeindex>

namespace lk {

AutoReviver* AutoReviver::Instance(GameContext& ctx) {
    return ctx.Instance<AutoReviver>();
}

void AutoReviver::Awake() {
    Ctx().RegisterInstance(std::type_index(typeid(AutoReviver)), this);
    // A monster taken off the board mid-revival is let go; its entry may hold another monster soon.
    subs.Add(GameManager::Shared(Ctx()).OnMonsterRemoved, [this](MonsterObject* m) {
        if (m == targetMonster_) targetMonster_ = nullptr;
    });
    ShowProgress(false);
}

void AutoReviver::OnEnable() {
    StartRoutine(Scan());
}

void AutoReviver::SetReviveTime(float t) {
    // Zero, negative, infinite and NaN times all switch reviving off and leave reviveTime as it
    // was. A new time during a revival keeps the share already done: half done at 12 seconds, a
    // change to 6 leaves 3 to go.
    if (t > 0 && std::isfinite(t)) {
        reviveTime = t;
        autoRevive = true;
    } else {
        autoRevive = false;
        ShowProgress(false);
    }
}

void AutoReviver::ShowProgress(bool show) {
    if (progressImage) progressImage->GetNode().SetActive(show);
}

MergeSlot* AutoReviver::FindTarget() const {
    auto* gm = GameManager::Instance(Ctx());
    if (!gm) return nullptr;
    for (MergeSlot* s : gm->AllSlots()) {
        if (!s->IsActive()) continue;
        MonsterAvatar* av = s->CurrentAvatar();
        if (av && av->IsDead()) return s;
    }
    return nullptr;
}

bool AutoReviver::StillDown() const {
    auto* gm = GameManager::Instance(Ctx());
    // The null test on targetMonster_ must come before the comparison below, or a cleared target
    // would match an entry that yields null.
    if (!autoRevive || !gm || !targetMonster_ || !targetSlot_ || !targetSlot_->IsActive()) return false;
    // The same monster still lies on that tile: it was neither moved, merged nor replaced.
    if (gm->GetMonster(targetSlot_->AvatarIndex()) != targetMonster_) return false;
    MonsterAvatar* av = targetSlot_->CurrentAvatar();
    return av && av->IsDead();
}

Routine AutoReviver::Scan() {
    for (;;) {
        MergeSlot* slot = autoRevive ? FindTarget() : nullptr;
        if (slot) {
            Routine r = Revive(slot);
            co_await r;
        } else {
            // Cleared only when a scan finds nobody, so "reviving" stays true through the pause
            // between two revivals.
            DynamicValueManager::Set(Ctx(), "reviving", false);
        }
        // The pause also follows a revival: two fallen monsters at 12 seconds each take about 26
        // seconds.
        co_await WaitSeconds(kScanPauseSeconds);
    }
}

Routine AutoReviver::Revive(MergeSlot* slot) {
    GameContext& c = Ctx();
    auto* gm = GameManager::Instance(c);
    auto* knockouts = MonsterKnockoutManager::Instance(c);
    targetSlot_ = slot;
    // gm is not null here, since FindTarget returns a slot only when there is a GameManager.
    targetMonster_ = gm->GetMonster(slot->AvatarIndex());
    MonsterObject* monster = targetMonster_;
    if (knockouts && BoardHooks::KnockoutsEnabled(c)) knockouts->AutoReviveTarget(monster);
    c.log.Info("Starting Revival");
    if (tracker) {
        const Vec2 at = slot->GetNode().WorldPosition();
        tracker->SetPosition({at.x, at.y, 0});
    }
    ShowProgress(true);
    DynamicValueManager::Set(c, "reviving", true);
    progress_ = 0;
    if (progressImage) progressImage->fillAmount = 0;
    bool done = false;
    while (StillDown()) {
        if (progressImage) progressImage->fillAmount = progress_;
        // At 0.1 seconds a frame and a reviveTime of 2, each pass adds 0.05, so about twenty
        // passes fill the ring. A reviveTime of 0 or less finishes on the first pass.
        progress_ += reviveTime > 0 ? c.time.deltaTime / reviveTime : 1.0f;
        if (progress_ >= 1) {
            done = true;
            break;
        }
        co_await NextFrame();
    }
    ShowProgress(false);
    // No wait lies between the last StillDown check and this point, so the slot still holds the
    // same dead monster.
    if (done) {
        gm->ReviveSlot(slot);
        c.log.Info("Reviving");
    } else {
        if (!autoRevive) DynamicValueManager::Set(c, "reviving", false);
        // Still knocked out but no longer ours: its own countdown shows again.
        if (targetMonster_ && knockouts) knockouts->ReleaseAutoReviveTarget(monster);
    }
    targetSlot_ = nullptr;
    targetMonster_ = nullptr;
    progress_ = 0;
}

}  // namespace lk
