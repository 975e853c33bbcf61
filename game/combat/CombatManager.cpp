/*
 * Lends the fight's multipliers to the board through hooks, so the board can read them without
 * holding this component. The hooks capture this and read the current value at each call;
 * OnDestroy clears the same four that Awake fills, so none is left pointing at a destroyed
 * manager.
 */
#include "game/combat/CombatManager.h"

#include "engine/scene/GameContext.h"
#include "game/board/BoardHooks.h"

#include <typeindex>

namespace lk {

CombatManager* CombatManager::Instance(GameContext& ctx) {
    return ctx.Instance<CombatManager>();
}

// Replaces the running boost and does not stack on it: 2 after 1.5 leaves 2, and passing 1 ends
// it.
void CombatManager::SetTemporaryBoost(CombatAttribute attribute, float m) {
    switch (attribute) {
        case CombatAttribute::Damage:
            temporaryDamageMult = m;
            break;
        case CombatAttribute::AttackSpeed:
            temporaryAttackSpeedMult = m;
            break;
    }
}

void CombatManager::Awake() {
    Ctx().RegisterInstance(std::type_index(typeid(CombatManager)), this);
    // The board's income figures read the fight's multipliers from here.
    auto& hooks = BoardHooks::Of(Ctx());
    hooks.reapMult = [this] { return static_cast<double>(ReapMult()); };
    hooks.damageMult = [this] { return static_cast<double>(DamageMult()); };
    hooks.attackSpeedMult = [this] { return static_cast<double>(AttackSpeedMult()); };
    hooks.damageReduction = [this] { return static_cast<double>(DamageReduction()); };
}

}  // namespace lk

namespace lk {
void CombatManager::OnDestroy() {
    auto& hooks = BoardHooks::Of(Ctx());
    hooks.reapMult = nullptr;
    hooks.damageMult = nullptr;
    hooks.attackSpeedMult = nullptr;
    hooks.damageReduction = nullptr;
}
}  // namespace lk
