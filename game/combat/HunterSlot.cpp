/*
 * Runs the fight at one hunter position, from dressing the hunter to paying for its death. Setup
 * fixes the numbers for one life, Update counts down to each attack, and the avatar's callback
 * brings the blow back through OnHit to the GameManager. Damage takes health off and, at zero,
 * starts the death and the gold; Respawn then refills the position or closes it. Crit and bounty
 * popups share one text and one timer.
 */
#include "game/combat/HunterSlot.h"

#include "engine/anim/Tween.h"
#include "engine/core/Format.h"
#include "engine/scene/GameContext.h"
#include "engine/ui/Widgets.h"
#include "game/board/GameManager.h"
#include "game/combat/AnimationWrapper.h"
#include "game/combat/EnemyManager.h"
#include "game/combat/HunterAvatar.h"
#include "game/combat/ZoneManager.h"
#include "game/economy/CurrencyController.h"
#include "game/rewards/CurrencyBlast.h"
#include "presentation/UIManager.h"

namespace lk {

bool HunterSlot::IsAlive() const {
    return hunterAvatar && !hunterAvatar->IsDead();
}
bool HunterSlot::CanBeHit() const {
    return IsAlive() && hunterAvatar->CurrentState() == CombatState::Active;
}
// Wider than CanBeHit: a living hunter counts in every state except Entering.
bool HunterSlot::IsActive() const {
    return IsAlive() && hunterAvatar->CurrentState() != CombatState::Entering;
}

HunterProfile HunterSlot::GetProfile() {
    return RandomHunterProfile(Ctx().random, possibleJobs);
}

void HunterSlot::Setup(int level, double health) {
    GetNode().SetActive(true);
    currentIndex = level;
    // Drawn once and used for both the avatar and the numbers; a second GetProfile call would
    // spend more draws and could give another style.
    HunterProfile profile = GetProfile();
    WeaponStyle style = GetWeaponStyle(profile);
    auto* enemies = EnemyManager::Instance(Ctx());
    if (hunterAvatar) hunterAvatar->Setup(profile, enemies ? enemies->GetProfile(style) : AnimationProfile{});
    currentProfile = CombatProfileFor(style);
    maxHealth = currentHealth = currentProfile.healthMult * health;
    // A hit is a tenth of the scaled health times the damage multiplier, while the bounty uses the
    // unscaled health. A shield warrior at level 10 with health 100 gets 150 health, hits for 12
    // and pays 6.5 x 100 = 650.
    damagePerHit = currentProfile.healthMult * health / 10 * currentProfile.damageMult;
    bounty = (6 + level * 0.05) * health;
    attackCooldown = Ctx().random.Range(2.0f, 4.0f);
    isLastInZone = false;
    if (healthbar) {
        healthbar->targetValue = 1;
        healthbar->SetValue(1);
    }
}

void HunterSlot::SetupInactive() {
    if (hunterAvatar) hunterAvatar->dead = true;
    GetNode().SetActive(false);
}

void HunterSlot::Respawn() {
    auto* zone = ZoneManager::Instance(Ctx());
    auto* enemies = EnemyManager::Instance(Ctx());
    if (zone && !zone->CanMoreSpawn()) {
        // Only the slot whose hunter was the zone's last reports it, using the flag Damage stored
        // at the moment of death.
        if (isLastInZone) zone->RegisterLastDeath();
        SetupInactive();
        return;
    }
    int level = enemies ? enemies->highestDefeated : 0;
    Setup(level, EnemyManager::GetHealthAtLevel(Ctx(), level));
}

void HunterSlot::Damage(double damage, bool crit) {
    currentHealth -= damage;
    if (healthbar) healthbar->SetValue(static_cast<float>(std::max(0.0, currentHealth) / maxHealth));
    // A dead or missing avatar also leaves here, so a late blow pays no second bounty.
    if (currentHealth > 0 || !IsAlive()) {
        if (crit) ShowPopup(Format("<color=#ff0000>{0}</color>", "CRITICAL"));
        if (hunterAvatar) hunterAvatar->Hit();
        return;
    }
    currentHealth = 0;
    auto* zone = ZoneManager::Instance(Ctx());
    isLastInZone = zone && zone->LastInZone();
    if (hunterAvatar) hunterAvatar->Die();
    auto* gm = GameManager::Instance(Ctx());
    double gold = bounty * (gm ? gm->IncomeMult() : 1.0);
    StartRoutine(ShowBounty(gold));
    auto* ui = UIManager::Instance(Ctx());
    if (!ui || ui->IsScreenClear()) {
        CurrencyBlast::AddGold(Ctx(), gold, GetNode().WorldPosition() + Vec2{0, -120}, true);
    } else if (auto* cc = CurrencyController::Instance(Ctx())) {
        cc->AddCurrency(gold, CurrencyType::Gold);
    }
}

void HunterSlot::OnHit() {
    if (auto* gm = GameManager::Instance(Ctx())) gm->Damage(damagePerHit);
}

void HunterSlot::ShowPopup(const std::string& text) {
    // A popup asked for while another is showing is dropped, which is why ShowBounty waits its
    // turn.
    if (!popoff || popupLeft_ > 0) return;
    popoff->text = text;
    popoff->GetNode().SetActive(true);
    popupLeft_ = 1;
    Node* n = &popoff->GetNode();
    // The last popup's tweens moved and scaled this same node, so both are put back first.
    n->position = {0, -250};
    n->scale = {0.6f, 0.6f};
    Ctx().Tweens().ScaleTo(n, {1, 1}, 0.2f, Ease::OutBack);
    Ctx().Tweens().MoveTo(n, {0, -310}, 1.0f, Ease::OutQuad);
}

Routine HunterSlot::ShowBounty(double gold) {
    co_await WaitUntil([this] { return popupLeft_ <= 0; });
    ShowPopup(Format("<sprite index=0> {0}", CurrencyController::FormatToString(gold)));
}

void HunterSlot::Update(float dt) {
    // Runs before the state checks below, so a popup still ends, and ShowBounty still gets its
    // turn, outside the main game.
    if (popupLeft_ > 0) {
        popupLeft_ -= dt;
        if (popupLeft_ <= 0 && popoff) popoff->GetNode().SetActive(false);
    }
    auto* gm = GameManager::Instance(Ctx());
    if (!gm || gm->CurrentState() != GameState::MainGame) return;
    if (!hunterAvatar || hunterAvatar->IsDead() || hunterAvatar->CurrentState() != CombatState::Active)
        return;
    if (!gm->AnyCanBeHit()) return;
    // The wait stands still while no monster can be hit. Speed 1.3 shortens the 3 seconds to about
    // 2.3.
    attackCooldown -= dt * currentProfile.attackSpeed;
    if (attackCooldown > 0) return;
    hunterAvatar->Attack([this] { OnHit(); }, damagePerHit);
    // Adding instead of assigning keeps the overshoot: -0.1 becomes 2.9.
    attackCooldown += 3;
}

}  // namespace lk
