/*
 * Tracks a board monster's health and passes each change to its figure, if it has one, for the
 * matching animation. Damage down to zero means death or, with knockouts on, a timed knockout;
 * Heal won't lift a monster from zero, so that takes Revive.
 */
#include "game/board/Monster.h"

#include "game/board/BoardHooks.h"
#include "game/board/MonsterAvatar.h"

#include <algorithm>

namespace lk {

bool MonsterObject::Dead() const {
    return currentHealth <= 0 || (avatar && avatar->IsDead());
}

void MonsterObject::Damage(GameContext& ctx, double amount) {
    currentHealth = std::max(0.0, currentHealth - amount);
    if (!avatar) return;
    if (currentHealth > 0) {
        avatar->Hit(static_cast<float>(currentHealth / maxHealth));
        return;
    }
    if (BoardHooks::KnockoutsEnabled(ctx)) {
        // The time is set first, so the hook receives a monster whose knockout already has its
        // length.
        knockoutTime = BoardHooks::MaxKnockoutTime(ctx);
        if (auto& reg = BoardHooks::Of(ctx).registerKnockout) reg(this);
    }
    avatar->Die();
}

void MonsterObject::Heal(double amount) {
    if (currentHealth <= 0) return;
    currentHealth += amount;  // no cap: a healed monster may pass its maximum
    if (avatar) {
        avatar->Heal();
        avatar->UpdateHealthbar(static_cast<float>(currentHealth / maxHealth));
    }
}

void MonsterObject::Revive() {
    currentHealth = maxHealth;
    if (avatar) avatar->Revive();
}

bool MonsterObject::TryRevive(GameContext& ctx) {
    if (BoardHooks::KnockoutsEnabled(ctx)) return false;
    Revive();
    return true;
}

}  // namespace lk
