/*
 * Keeps the fight's multipliers as plain fields, with setters that turn percentages into factors
 * and getters that combine the permanent and temporary parts. The setters overwrite, so a caller
 * passes the whole percentage and not an increase.
 */
#pragma once
#include "engine/scene/Component.h"

namespace lk {

class GameContext;

enum class CombatAttribute { Damage = 0, AttackSpeed = 1 };

// The fight's multipliers. Spirits set the permanent ones (percentages), boosts the
// temporary ones (multipliers, back to their neutral value when they end).
class CombatManager : public Component {
  public:
    static CombatManager* Instance(GameContext& ctx);

    float damageMult = 1, temporaryDamageMult = 1;
    float attackSpeedMult = 1, temporaryAttackSpeedMult = 1;
    float criticalHit = 0.1f;
    float resistance = 0;
    float reapMult = 0;

    float DamageMult() const { return damageMult * temporaryDamageMult; }
    float AttackSpeedMult() const { return attackSpeedMult * temporaryAttackSpeedMult; }
    float CriticalHitChance() const { return criticalHit; }
    // Grows with the chance, as both read the same field: the starting 0.1 gives 2.1, and
    // SetCriticalHit(20) gives a chance of 0.3 and 2.3 here.
    float CriticalHitDamage() const { return criticalHit + 2; }
    // The factor left after resistance, not the share taken off: SetResistance(25) gives 0.75.
    float DamageReduction() const { return 1 - resistance; }
    float ReapMult() const { return reapMult; }

    void SetDamageMult(float p) { damageMult = p / 100 + 1; }
    void SetAttackSpeedMult(float p) { attackSpeedMult = p / 100 + 1; }
    void SetCriticalHit(float p) { criticalHit = p / 100 + 0.1f; }
    void SetResistance(float p) { resistance = p / 100; }
    // No 1 is added, unlike damage and speed: 50 gives 0.5.
    void SetReapMult(float p) { reapMult = p / 100; }
    void SetTempDamage(float m) { temporaryDamageMult = m; }
    void SetTempSpeed(float m) { temporaryAttackSpeedMult = m; }
    void SetTemporaryBoost(CombatAttribute attribute, float m);
    std::string TypeName() const override { return "CombatManager"; }

  protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace lk
