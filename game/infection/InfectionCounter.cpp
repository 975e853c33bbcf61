/*
 * Keeps the merge count in the context's statics and raises OnMerge after counting, so listeners
 * see the new total.
 */
#include "game/infection/InfectionCounter.h"

#include "engine/scene/GameContext.h"

namespace lk {

void InfectionCounter::CountMerge(GameContext& ctx) {
    auto& counter = ctx.Statics<InfectionCounter>();
    ++counter.merges;
    counter.OnMerge.Raise();
}
int InfectionCounter::Merges(GameContext& ctx) {
    return ctx.Statics<InfectionCounter>().merges;
}

}  // namespace lk
