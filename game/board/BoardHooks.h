#pragma once
#include <functional>

namespace lk {

class GameContext;
class MergeSlot;
class MonsterObject;

// What the board asks of the fight, knockouts, zones and gifts. Those systems fill these in
// when they join the scene; until then the neutral values hold.
struct BoardHooks {
    std::function<double()> reapMult;         // combat life steal, 0 when none
    std::function<double()> damageMult;       // combat damage multiplier, 1 when none
    std::function<double()> attackSpeedMult;  // combat attack speed, 1 when none
    std::function<double()> damageReduction;  // share of a hunter's hit that lands, 1 when none
    std::function<double()> zoneIncomeMult;   // current zone's income multiplier, 1 when none
    std::function<float()> maxKnockoutTime;   // knockouts are on when above 0
    std::function<void(MonsterObject*)> registerKnockout;
    std::function<void()> enemyInit;                       // start the hunter waves
    std::function<void(MergeSlot*)> openReviveMenu;        // a tap on a knocked-out monster
    std::function<void(MonsterObject*)> reviveKnockedOut;  // wake it and drop its countdown
    std::function<void()> openGiftMenu;
    // The bonus menu's switch: auto-merge also takes the monsters in attack slots.
    bool autoMergeAttackSlots = false;

    static BoardHooks& Of(GameContext& ctx);
    static double Reap(GameContext& ctx);
    static double Damage(GameContext& ctx);
    static double AttackSpeed(GameContext& ctx);
    static double ZoneIncome(GameContext& ctx);
    static float MaxKnockoutTime(GameContext& ctx);
    static bool KnockoutsEnabled(GameContext& ctx) { return MaxKnockoutTime(ctx) > 0; }
};

}  // namespace lk
