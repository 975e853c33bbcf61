/*
 * Looks up the hooks held by the context and calls the one asked for, falling back to a neutral
 * number while it is unset, because calling an empty std::function throws.
 */
#include "game/board/BoardHooks.h"

#include "engine/scene/GameContext.h"

namespace lk {

BoardHooks& BoardHooks::Of(GameContext& ctx) {
    return ctx.Statics<BoardHooks>();
}
double BoardHooks::Reap(GameContext& ctx) {
    auto& h = Of(ctx);
    return h.reapMult ? h.reapMult() : 0.0;
}
double BoardHooks::Damage(GameContext& ctx) {
    auto& h = Of(ctx);
    return h.damageMult ? h.damageMult() : 1.0;
}
double BoardHooks::AttackSpeed(GameContext& ctx) {
    auto& h = Of(ctx);
    return h.attackSpeedMult ? h.attackSpeedMult() : 1.0;
}
double BoardHooks::ZoneIncome(GameContext& ctx) {
    auto& h = Of(ctx);
    return h.zoneIncomeMult ? h.zoneIncomeMult() : 1.0;
}
float BoardHooks::MaxKnockoutTime(GameContext& ctx) {
    auto& h = Of(ctx);
    // With no hook the 0 makes KnockoutsEnabled false, since it tests for above 0.
    return h.maxKnockoutTime ? h.maxKnockoutTime() : 0.0f;
}

}  // namespace lk
