/*
 * Builds the table that turns a content string such as "GameManager.SetSpawnMult" and one float
 * into a call on a part of the running game. Game() fills the table on its first call and hands
 * out the same constant table from then on; Invoke looks a name up and runs its receiver against
 * the given GameContext. All receivers but the gem one are made by On, which finds its manager at
 * the moment of the call, so the table holds no pointers to managers and serves whichever context
 * is passed in.
 */
#include "game/Bindings.h"

#include "engine/scene/GameContext.h"
#include "game/board/GameManager.h"
#include "game/combat/CombatManager.h"
#include "game/combat/AutoReviver.h"
#include "game/combat/EnemyManager.h"
#include "game/combat/MonsterKnockoutManager.h"
#include "game/economy/BonusManager.h"
#include "game/economy/BoostManager.h"
#include "game/rewards/CheatCodes.h"
#include "game/rewards/ChestManager.h"
#include "game/rewards/CurrencyBlast.h"
#include "game/rewards/LimitedTimeOffer.h"

namespace lk {

namespace {
// Wraps a call on a T as a receiver that fetches its T from the context each time it runs. T has
// to be named by the caller, while F is deduced from the lambda.
template <class T, class F>
Bindings::Receiver On(F f) {
    return [f](GameContext& ctx, float v) {
        // In a context without a T the receiver does nothing; Invoke still returns true then,
        // because the name itself was found.
        if (T* t = ctx.Instance<T>()) f(*t, v);
    };
}
}  // namespace

// The table is a function-local static, so the first caller builds it, even when several threads
// arrive at once. A receiver added here is seen by Has, Invoke and Names without further wiring.
const Bindings& Bindings::Game() {
    static const Bindings table = [] {
        Bindings b;
        // Names have to be distinct: Register assigns into the map, so a second entry under the
        // same name would silently replace the first.
        b.Register("GameManager.SetSpawnMult",
                   On<GameManager>([](GameManager& g, float v) { g.SetSpawnMult(v); }));
        b.Register("GameManager.SetTempLevelBoost",
                   On<GameManager>([](GameManager& g, float v) { g.SetTempLevelBoost(v); }));
        b.Register("GameManager.SetIncomeMult",
                   On<GameManager>([](GameManager& g, float v) { g.SetIncomeMult(v); }));
        b.Register("GameManager.SetSpiritMult",
                   On<GameManager>([](GameManager& g, float v) { g.SetSpiritMult(v); }));
        b.Register("GameManager.SetSpiritSpeed",
                   On<GameManager>([](GameManager& g, float v) { g.SetSpiritSpeed(v); }));
        // Receivers that need no number leave the float unnamed and ignore it, so content may bind
        // them with any value.
        b.Register("GameManager.ActivateX2Boost",
                   On<GameManager>([](GameManager& g, float) { g.ActivateX2Boost(); }));
        b.Register("GameManager.DeactivateX2Boost",
                   On<GameManager>([](GameManager& g, float) { g.DeactivateX2Boost(); }));
        b.Register("GameManager.IncrementIncomeMult",
                   On<GameManager>([](GameManager& g, float v) { g.IncrementIncomeMult(v); }));
        b.Register("GameManager.AddHoursOfIncome",
                   On<GameManager>([](GameManager& g, float v) { g.AddHoursOfIncome(v); }));
        // Flags travel as floats: 0 gives false and any other number true, so 1 passes true here.
        b.Register("GameManager.SetSpawnPaused",
                   On<GameManager>([](GameManager& g, float v) { g.SetSpawnPaused(v != 0); }));
        b.Register("GameManager.AllowAttackAssign",
                   On<GameManager>([](GameManager& g, float v) { g.AllowAttackAssign(v != 0); }));
        b.Register("GameManager.ShowAssign", On<GameManager>([](GameManager& g, float) { g.ShowAssign(); }));
        b.Register("CombatManager.SetDamageMult",
                   On<CombatManager>([](CombatManager& c, float v) { c.SetDamageMult(v); }));
        b.Register("CombatManager.SetAttackSpeedMult",
                   On<CombatManager>([](CombatManager& c, float v) { c.SetAttackSpeedMult(v); }));
        b.Register("CombatManager.SetCriticalHit",
                   On<CombatManager>([](CombatManager& c, float v) { c.SetCriticalHit(v); }));
        b.Register("CombatManager.SetResistance",
                   On<CombatManager>([](CombatManager& c, float v) { c.SetResistance(v); }));
        b.Register("CombatManager.SetReapMult",
                   On<CombatManager>([](CombatManager& c, float v) { c.SetReapMult(v); }));
        b.Register("CombatManager.SetTempDamage",
                   On<CombatManager>([](CombatManager& c, float v) { c.SetTempDamage(v); }));
        b.Register("CombatManager.SetTempSpeed",
                   On<CombatManager>([](CombatManager& c, float v) { c.SetTempSpeed(v); }));
        b.Register("BoostManager.UnlockBoosts",
                   On<BoostManager>([](BoostManager& m, float) { m.UnlockBoosts(); }));
        b.Register("BoostManager.AddFreeSuperBoosts", On<BoostManager>([](BoostManager& m, float v) {
                       m.AddFreeSuperBoosts(static_cast<int>(v));
                   }));
        // A gift's free boost: the supercharged form of the boost type numbered by the value.
        b.Register("BoostManager.ActivateFreeBoost", On<BoostManager>([](BoostManager& m, float v) {
                       const int type = static_cast<int>(v);
                       if (!(v >= 0) || type >= kBoostTypeCount) return;
                       // The value only picks the type, with its fraction dropped, so 1.7 becomes
                       // 1; the magnitude and the time come from the boost that GetSuperBoost
                       // returns.
                       const Boost super = m.GetSuperBoost(static_cast<BoostType>(type));
                       m.ActivateBoost(super.boostType, super.boostData.magnitude, super.boostData.time);
                   }));
        // NaN fails both comparisons and is dropped like a value out of range. Inside the range
        // the cast cuts towards zero, so 2.9 passes 2.
        b.Register("ChestManager.OpenChest", On<ChestManager>([](ChestManager& m, float v) {
                       // Past the int range the cast would be undefined; such a chest does not exist.
                       if (v > -1e6f && v < 1e6f) m.OpenChest(static_cast<int>(v));
                   }));
        // Gems of a reward: credited now, the flight to the counter only shows it.
        b.Register("CurrencyBlast.AddGems", [](GameContext& ctx, float v) {
            // Takes the context itself in place of a manager, which is why it does not go through
            // On. Zero, negative amounts, NaN and anything from 1e9 up credit nothing; fractions
            // are kept, so 2.5 arrives as 2.5.
            if (v > 0 && v < 1e9f) CurrencyBlast::AddGems(ctx, static_cast<double>(v));
        });
        b.Register("BonusManager.FreeDouble",
                   On<BonusManager>([](BonusManager& m, float) { m.FreeDouble(); }));
        b.Register("BonusManager.FreeAutoMerge",
                   On<BonusManager>([](BonusManager& m, float) { m.FreeAutoMerge(); }));
        b.Register("BonusManager.ActivateDoubleBoost", On<BonusManager>([](BonusManager& m, float v) {
                       // Both ends are allowed: 1 and 100000 pass, while 0.9 and NaN are ignored.
                       // Testing before the cast keeps the float within what an int can hold; 1.9
                       // passes as 1.
                       if (v >= 1 && v <= 100000) m.ActivateDoubleBoost(static_cast<int>(v));
                   }));
        b.Register("LimitedTimeOffer.SetOfferClaimed",
                   On<LimitedTimeOffer>([](LimitedTimeOffer& o, float) { o.SetOfferClaimed(); }));
#ifndef NDEBUG
        // Developer commands of the redeem codes; a release build has none.
        b.Register("CheatCodes.SetDevMode",
                   On<CheatCodes>([](CheatCodes& c, float v) { c.SetDevMode(v != 0); }));
        // With NDEBUG defined these names are absent from the table, so Has and Invoke return
        // false for them.
        b.Register("CheatCodes.CheckABGroup", On<CheatCodes>([](CheatCodes& c, float) { c.CheckABGroup(); }));
        b.Register("CheatCodes.SwitchABGroup",
                   On<CheatCodes>([](CheatCodes& c, float) { c.SwitchABGroup(); }));
        b.Register("CheatCodes.CheckRemoteConnection",
                   On<CheatCodes>([](CheatCodes& c, float) { c.CheckRemoteConnection(); }));
#endif
        b.Register("BonusManager.AddMinutesToAutoMerge", On<BonusManager>([](BonusManager& m, float v) {
                       m.AddMinutesToAutoMerge(static_cast<int>(v));
                   }));
        b.Register(
            "MonsterKnockoutManager.SetMaxKnockoutTime",
            On<MonsterKnockoutManager>([](MonsterKnockoutManager& m, float v) { m.SetMaxKnockoutTime(v); }));
        b.Register("AutoReviver.SetReviveTime",
                   On<AutoReviver>([](AutoReviver& r, float v) { r.SetReviveTime(v); }));
        b.Register("EnemyManager.SetDamageMult",
                   On<EnemyManager>([](EnemyManager& e, float v) { e.SetDamageMult(v); }));
        b.Register("EnemyManager.SetHidden",
                   On<EnemyManager>([](EnemyManager& e, float v) { e.SetHidden(v != 0); }));
        return b;
    }();
    return table;
}

// Tells whether the name is in the table, not whether anything changed: true also covers an absent
// manager and a value the receiver ignored. The match is exact, including case.
bool Bindings::Invoke(GameContext& ctx, const std::string& name, float value) const {
    auto it = receivers_.find(name);
    if (it == receivers_.end()) return false;
    it->second(ctx, value);
    return true;
}

// Gives a new list in the map's sorted order, not in the order of registration:
// "AutoReviver.SetReviveTime" comes first although it is registered near the end.
std::vector<std::string> Bindings::Names() const {
    std::vector<std::string> out;
    for (auto& [k, v] : receivers_) out.push_back(k);
    return out;
}

}  // namespace lk
