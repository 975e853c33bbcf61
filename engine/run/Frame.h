#pragma once

namespace lk {

class GameContext;

// Draws the scene; the SDL backend draws to a window or offscreen, headless draws nothing.
class Renderer {
  public:
    virtual ~Renderer() = default;
    virtual void Draw(GameContext& ctx) = 0;
};

// One frame, always in this order:
// 1 input routed, 2 Update, 3 routines, 4 timers, 5 tweens, 6 LateUpdate,
// 7 destroyed objects removed, 8 draw, 9 after-draw hooks.
void RunFrame(GameContext& ctx, float realDt, Renderer* renderer = nullptr);
// The same in two halves: 1 to 7, the simulation; 8 and 9, the picture of it.
void StepFrame(GameContext& ctx, float realDt);
void DrawFrame(GameContext& ctx, Renderer* renderer);

}  // namespace lk
