#include "bench/FightingBoard.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/SceneDraw.h"
#include "presentation/UIFogTest.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

using lk::FightingBoard;

// One frame of the fighting board as the window shows it: a 540 x 960 window on the dummy video driver,
// drawn and presented by the backend's own window path. The game moves on a frame between
// iterations (not timed), so caches only help with what really stays the same; a fixed count
// of iterations makes every run draw the same ten seconds of the fight.
void BM_DrawnFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    FightingBoard board;
    lk::GameContext& ctx = board.d.Ctx();
    lk::SdlBackend backend;
    if (!backend.Init(ctx, 540, 960)) {
        state.SkipWithError("no window");
        return;
    }
    backend.SetTargetFrameRate(0);  // no limiter: the bench measures the drawing alone
    // The dummy display is smaller than the window; Init shrank it to fit, so set it back.
    SDL_SetWindowSize(backend.Window(), 540, 960);
    backend.PollEvents(ctx);
    if (ctx.screen.windowWidth != 540 || ctx.screen.windowHeight != 960) {
        state.SkipWithError("the window is not 540 x 960");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        board.d.Step(1);
        state.ResumeTiming();
        backend.Draw(ctx);
        backend.Present();
    }
    lk::DrawList dl;
    lk::BuildDrawList(ctx, dl);
    state.counters["triangles"] = static_cast<double>(dl.TriangleCount());
}
BENCHMARK(BM_DrawnFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

// The same frame with the tutorial's spotlight fog over it, its hole on the first attack tile:
// the veil covers every pixel of the window once more.
void BM_DrawnFrameWithFog(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    FightingBoard board;
    lk::GameContext& ctx = board.d.Ctx();
    auto* fog = lk::ObjectFinder::FindFirst<lk::UIFogTest>(ctx);
    if (!fog || !fog->HasHighlight("firstAttackSlot")) {
        state.SkipWithError("no fog");
        return;
    }
    fog->ShowHighlight("firstAttackSlot");
    board.d.Step(60 * 3);  // the hole has closed in on its tile
    lk::SdlBackend backend;
    if (!backend.Init(ctx, 540, 960)) {
        state.SkipWithError("no window");
        return;
    }
    backend.SetTargetFrameRate(0);
    SDL_SetWindowSize(backend.Window(), 540, 960);
    backend.PollEvents(ctx);
    if (ctx.screen.windowWidth != 540 || ctx.screen.windowHeight != 960) {
        state.SkipWithError("the window is not 540 x 960");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        board.d.Step(1);
        state.ResumeTiming();
        backend.Draw(ctx);
        backend.Present();
    }
    state.counters["fogShowing"] = fog->Showing() ? 1 : 0;
}
BENCHMARK(BM_DrawnFrameWithFog)->Unit(benchmark::kMillisecond)->Iterations(600);

// The scene walk alone on that board.
void BM_BuildFightDrawList(benchmark::State& state) {
    FightingBoard board;
    lk::DrawList dl;
    dl.SetDeferSprites(true);  // as the window's list
    for (auto _ : state) {
        state.PauseTiming();
        board.d.Step(1);
        state.ResumeTiming();
        lk::BuildDrawList(board.d.Ctx(), dl);
        benchmark::DoNotOptimize(dl.TriangleCount());
    }
    state.counters["triangles"] = static_cast<double>(dl.TriangleCount());
}
BENCHMARK(BM_BuildFightDrawList)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
