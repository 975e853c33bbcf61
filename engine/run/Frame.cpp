/*
 * Splits a frame into a simulation half and a drawing half over one GameContext, so that several
 * steps can share one picture. Time advances first, because the later phases take their deltas
 * from it.
 */
#include "engine/run/Frame.h"

#include "engine/anim/Tween.h"
#include "engine/run/MainThreadQueue.h"
#include "engine/run/Routine.h"
#include "engine/scene/GameContext.h"
#include "engine/ui/InputSystem.h"

namespace lk {

void RunFrame(GameContext& ctx, float realDt, Renderer* renderer) {
    StepFrame(ctx, realDt);
    DrawFrame(ctx, renderer);
}

void StepFrame(GameContext& ctx, float realDt) {
    ctx.time.Advance(realDt);
    const float dt = ctx.time.deltaTime;
    const float udt = ctx.time.unscaledDeltaTime;
    ctx.MainThread().Drain();
    ctx.Input().Route();
    ctx.GetScene().RunUpdate(dt);
    ctx.Routines().Tick();
    ctx.onTimers.Raise(dt, udt);
    ctx.Tweens().Tick(dt, udt);
    ctx.GetScene().RunLateUpdate(dt);
    ctx.GetScene().FlushDestroyed();
}

void DrawFrame(GameContext& ctx, Renderer* renderer) {
    // Without a renderer the after-draw hooks still run.
    if (renderer) renderer->Draw(ctx);
    ctx.onAfterDraw.Raise();
}

}  // namespace lk
