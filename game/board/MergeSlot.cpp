/*
 * Runs one tile of the merge board: its state, the figure it carries, dragging and, for attack
 * tiles, the fight. Setup and SetupEmpty fill or clear the tile, then finish through SetState and
 * Assign. A drag moves avatarHolder onto the manager's drag holder, announces the dragged level to
 * the tiles through the shared events, and ends in GameManager::Merge with the tile under the
 * pointer. Update glides a released holder home, then calls SlotUpdate, where AttackSlot counts
 * down to its monster's next blow.
 */
#include "game/board/MergeSlot.h"

#include "engine/anim/Animator.h"
#include "engine/scene/GameContext.h"
#include "engine/ui/Widgets.h"
#include "game/board/BoardHooks.h"
#include "game/board/GameManager.h"
#include "game/board/MonsterAvatar.h"
#include "game/combat/CombatManager.h"
#include "game/combat/EnemyManager.h"
#include "game/economy/CurrencyController.h"
#include "services/notifications/NotificationDisplay.h"

#include <algorithm>

namespace lk {

MergeSlotShared& MergeSlot::Shared(GameContext& ctx) {
    return ctx.Statics<MergeSlotShared>();
}

// The event goes out on each call, even when the state stays the same. The mark compares
// itemIndex_, so a new level has to be stored before this runs.
void MergeSlot::SetState(TileState s) {
    tileState_ = s;
    if (lastLevelMark) {
        auto* gm = GameManager::Instance(Ctx());
        lastLevelMark->SetActive(s == TileState::Active && gm && itemIndex_ >= gm->MaxIndex());
    }
    Shared(Ctx()).OnSlotStateChange.Raise();
}

MonsterAvatar* MergeSlot::CurrentAvatar() const {
    if (avatarIndex_ < 0) return nullptr;
    auto* gm = GameManager::Instance(Ctx());
    return gm ? gm->GetAvatar(avatarIndex_) : nullptr;
}

Vec2 MergeSlot::AnchorWorldPos() const {
    return GetNode().WorldMatrix().Apply(avatarHome);
}

bool MergeSlot::IsMergeable() const {
    if (tileState_ != TileState::Active && tileState_ != TileState::Merging) return false;
    if (!BoardHooks::KnockoutsEnabled(Ctx())) return true;
    MonsterAvatar* av = CurrentAvatar();
    return av && !av->IsDead();
}

void MergeSlot::FreeEntry() {
    if (tileState_ != TileState::Empty && avatarIndex_ >= 0)
        if (auto* gm = GameManager::Instance(Ctx())) gm->ClearIndex(avatarIndex_);
}

void MergeSlot::Setup(int entry, int level, bool clear, bool scale) {
    // Setting the tile up again with the entry it already holds must not clear that entry, which
    // is about to be shown.
    if (clear && avatarIndex_ != entry) FreeEntry();
    avatarIndex_ = entry;
    itemIndex_ = level;
    if (MonsterAvatar* av = CurrentAvatar()) {
        av->GetNode().SetParent(avatarHolder);
        av->GetNode().position = {0, 0};
        if (scale) av->Scale();
    }
    // State comes before Assign because AttackSlot's override reads it, along with the level, to
    // set its damage.
    SetState(TileState::Active);
    Assign();
}

void MergeSlot::SetupEmpty(bool clear) {
    if (clear) FreeEntry();
    if (avatarHolder) {
        avatarHolder->SetParent(&GetNode());
        avatarHolder->position = avatarHome;
    }
    if (revivePrompt) revivePrompt->SetAsLastSibling();
    // FreeEntry needed the old index, so it is dropped only now. itemIndex_ keeps its last level,
    // so readers have to check the state first, as SaveSlot does by giving -1.
    avatarIndex_ = -1;
    SetState(TileState::Empty);
    Assign();
}

void MergeSlot::Assign() {
    if (avatarHolder && avatarHolder->Parent() != &GetNode()) avatarHolder->SetParent(&GetNode(), true);
    if (revivePrompt) revivePrompt->SetAsLastSibling();
}

void MergeSlot::SetupGift() {
    SetState(TileState::Gift);
    if (giftObject) {
        giftObject->SetActive(true);
        if (auto* anim = giftObject->GetComponent<Animator>()) anim->Play("In");
    }
    Ctx().log.Info("SETTING GIFT");
}

void MergeSlot::ClaimGift() {
    if (auto& open = BoardHooks::Of(Ctx()).openGiftMenu) open();
    SetState(TileState::Empty);
    if (giftObject) giftObject->SetActive(false);
}

void MergeSlot::SetPrompt(bool show) {
    if (dragging_ || tileState_ != TileState::Active || !revivePrompt) return;
    revivePrompt->SetActive(show);
    if (show) revivePrompt->SetAsLastSibling();
}

void MergeSlot::SetMerging(bool from) {
    SetState(TileState::Merging);
    auto* gm = GameManager::Instance(Ctx());
    if (from && avatarHolder && gm && gm->dragHolder) avatarHolder->SetParent(gm->dragHolder, true);
}

// Starts from the resting point each time, not from where the holder is, so t alone fixes the
// place: resting at x 0 with a target at x 100, t 0.25 gives x 25.
void MergeSlot::LerpTo(Vec2 targetWorld, float t) {
    if (!avatarHolder) return;
    Vec2 from = AnchorWorldPos();
    avatarHolder->SetWorldPosition(Vec2::Lerp(from, targetWorld, Clamp01(t)));
}

void MergeSlot::OnBeginDrag(PointerEvent&) {
    if (tileState_ != TileState::Active) return;
    MonsterAvatar* av = CurrentAvatar();
    if (av && av->IsDead() && BoardHooks::KnockoutsEnabled(Ctx())) {
        NotificationDisplay::Show(Ctx(), "Cannot move unconscious monster! Tap to revive it!");
        // dragging_ is still false, so OnDrag and OnEndDrag ignore the rest of this gesture.
        return;
    }
    dragging_ = true;
    ShowHighlight(false);
    auto* gm = GameManager::Instance(Ctx());
    if (avatarHolder && gm && gm->dragHolder) avatarHolder->SetParent(gm->dragHolder, true);
    if (revivePrompt) revivePrompt->SetActive(false);
    Shared(Ctx()).OnDragIndex.Raise(itemIndex_);
}

void MergeSlot::OnDrag(PointerEvent& e) {
    if (!dragging_ || tileState_ != TileState::Active || !avatarHolder) return;
    avatarHolder->SetWorldPosition(e.position + Vec2{0, dragOffset});
}

void MergeSlot::OnEndDrag(PointerEvent& e) {
    if (!dragging_ || tileState_ != TileState::Active) return;
    dragging_ = false;
    // Raised before Merge gets hold of the tile, so the level that tiles strike from their lists
    // is the one still held here.
    Shared(Ctx()).OnEndDragIndex.Raise(itemIndex_);
    if (avatarHolder) avatarHolder->SetParent(&GetNode(), true);
    if (revivePrompt) revivePrompt->SetAsLastSibling();
    auto* gm = GameManager::Instance(Ctx());
    if (!gm) return;
    for (auto& hit : e.hits) {
        if (!hit.node || hit.tag != kTag) continue;
        MergeSlot* other = hit.node->GetComponentInParent<MergeSlot>();
        // The pointer may still be over this tile, so its own hits are passed over and the first
        // other tile wins. With none, the holder glides home.
        if (!other || other == this) continue;
        gm->Merge(this, other, false, false);
        return;
    }
}

void MergeSlot::OnPointerClick(PointerEvent&) {
    if (tileState_ == TileState::Active)
        if (auto* gm = GameManager::Instance(Ctx())) gm->Revive(this);
    if (tileState_ == TileState::Gift) ClaimGift();
}

void MergeSlot::OnPointerEnter(PointerEvent&) {
    if (CurrentDragging() <= 0 || dragging_) return;
    // The Active check matters because an emptied tile keeps its last level. While a level 4 is
    // dragged, an Active 4 gets the merge colour; a 5 or an empty tile gets the move colour.
    bool target =
        tileState_ == TileState::Active &&
        std::find(currentlyDragging.begin(), currentlyDragging.end(), itemIndex_) != currentlyDragging.end();
    ShowHighlight(true, target ? kMergeHighlight : kMoveHighlight);
}

void MergeSlot::OnPointerExit(PointerEvent&) {
    ShowHighlight(false);
}

void MergeSlot::ShowHighlight(bool show, Color c) {
    if (!dragHighlight) return;
    if (show) dragHighlight->color = c;
    dragHighlight->GetNode().SetActive(show);
}

void MergeSlot::OnEnable() {
    auto& sh = Shared(Ctx());
    // The list may hold a level twice: two drags of level 2 make {2, 2}, and ending one removes a
    // single 2, so the highlight stays until the list is empty.
    subs.Add(sh.OnDragIndex, [this](int level) {
        if (level >= 0) currentlyDragging.push_back(level);
    });
    subs.Add(sh.OnEndDragIndex, [this](int level) {
        auto it = std::find(currentlyDragging.begin(), currentlyDragging.end(), level);
        if (it != currentlyDragging.end()) currentlyDragging.erase(it);
        if (currentlyDragging.empty()) ShowHighlight(false);
    });
}

void MergeSlot::Update(float dt) {
    // Each frame covers dt * 8 of the distance left: at dt 0.025 that is a fifth, so 50 units
    // become 40. The clamp stops a frame longer than 0.125 s from overshooting.
    if (!dragging_ && avatarHolder && avatarHolder->Parent() == &GetNode() &&
        tileState_ != TileState::Merging)
        avatarHolder->position += (avatarHome - avatarHolder->position) * Clamp01(dt * 8);
    SlotUpdate(dt);
}

bool AttackSlot::Hittable() const {
    if (State() != TileState::Active) return false;
    MonsterAvatar* av = CurrentAvatar();
    return av && !av->IsDead();
}

void AttackSlot::Assign() {
    MergeSlot::Assign();
    // SetupEmpty comes through here as well, hence the Active check. The random first wait keeps
    // tiles filled together from striking in step.
    if (State() == TileState::Active && ItemIndex() >= 0) {
        damage = GameManager::GetDamageAtLevel(ItemIndex());
        attackCooldown = Ctx().random.Range(2.0f, 4.0f);
    }
}

void AttackSlot::SlotUpdate(float dt) {
    auto* gm = GameManager::Instance(Ctx());
    if (!gm || gm->CurrentState() != GameState::MainGame || State() != TileState::Active) return;
    auto* enemies = EnemyManager::Instance(Ctx());
    if (!enemies || !enemies->AnyCanBeHit()) return;
    MonsterAvatar* av = CurrentAvatar();
    if (!av || av->IsDead()) return;
    auto* combat = CombatManager::Instance(Ctx());
    attackCooldown -= dt * (combat ? combat->AttackSpeedMult() : 1.0f);
    if (attackCooldown > 0) return;
    av->Attack([this] { HitAction(); });
    // Adding keeps the overshoot: from -0.1, with a MaxCooldown of 3, the next wait is 2.9, so
    // late frames don't slow the rate.
    attackCooldown += MaxCooldown;
}

void AttackSlot::HitAction() {
    GameContext& c = Ctx();
    auto* combat = CombatManager::Instance(c);
    auto* enemies = EnemyManager::Instance(c);
    if (!enemies) return;
    float critChance = combat ? combat->CriticalHitChance() : 0.1f;
    bool critical = c.random.Value01() < critChance;
    auto* cc = CurrencyController::Instance(c);
    double d = damage * (combat ? combat->DamageMult() : 1.0f) * (cc ? cc->PrestigeDamageMultiplier() : 1.0) *
               (critical ? (combat ? combat->CriticalHitDamage() : 2.1f) : 1.0f);
    float reap = combat ? combat->ReapMult() : 0;
    // The heal is taken from the hit before the bonus: damage 4 with a 2.1 critical is 8.4, and a
    // reap of 0.5 heals 4.2 and sends out 12.6.
    if (reap > 0) {
        if (auto* gm = GameManager::Instance(c))
            if (MonsterObject* m = gm->GetMonster(AvatarIndex())) m->Heal(d * reap);
        d += d * reap;
    }
    enemies->Attack(d, critical);
}

}  // namespace lk
