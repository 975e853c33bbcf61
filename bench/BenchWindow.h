#pragma once
#include "engine/scene/GameContext.h"
#include "engine/sdl/SdlBackend.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

namespace lk {

// A 540 x 960 window drawn by the backend's own window path, its limiter off so that a bench
// times the drawing alone. driver: SDL's video driver, "dummy" (pixels drawn, nothing shown) or
// "x11" (a real window, shown by the X server). False, with the bench skipped, when no such
// window can be had.
inline bool OpenBenchWindow(benchmark::State& state, GameContext& ctx, SdlBackend& backend,
                            const char* driver = "dummy") {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (!backend.Init(ctx, 540, 960)) {
        state.SkipWithError("no window");
        return false;
    }
    backend.SetTargetFrameRate(0);
    // A display smaller than the window made Init shrink it, so set it back.
    SDL_SetWindowSize(backend.Window(), 540, 960);
    for (int i = 0; i < 3; ++i) backend.PollEvents(ctx);
    if (ctx.screen.windowWidth != 540 || ctx.screen.windowHeight != 960) {
        state.SkipWithError("the window is not 540 x 960");
        return false;
    }
    return true;
}

}  // namespace lk
