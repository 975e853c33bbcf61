#include "game/infection/InfectionCounter.h"

#include "engine/scene/GameContext.h"

namespace lk {

void InfectionCounter::CountMerge(GameContext& ctx) {
    ++ctx.Statics<InfectionCounter>().merges;
}
int InfectionCounter::Merges(GameContext& ctx) {
    return ctx.Statics<InfectionCounter>().merges;
}

}  // namespace lk
