/*
 * Keeps finished tutorial stages as a set in the context's statics, so completing one twice
 * changes nothing.
 */
#include "presentation/TutorialHooks.h"

#include "engine/scene/GameContext.h"

namespace lk {

void TutorialHooks::CompleteStage(GameContext& ctx, int stage) {
    ctx.Statics<TutorialHooks>().completed.insert(stage);
}
bool TutorialHooks::IsComplete(GameContext& ctx, int stage) {
    return ctx.Statics<TutorialHooks>().completed.count(stage) > 0;
}

}  // namespace lk
