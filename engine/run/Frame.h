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

}  // namespace lk
