#include "bench/BenchWindow.h"
#include "bench/FightingBoard.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/SdlPainter.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/SceneDraw.h"
#include "presentation/UIFogTest.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using lk::FightingBoard;

// The game scene as a new player sees it after a minute of play: a quiet board.
struct QuietBoard {
    lk::TestDriver d{5};
    QuietBoard() {
        std::string error;
        if (!lk::BootGame(d.Ctx(), LAIRKEEP_CONTENT_DIR, lk::GameSceneOptions{}, error)) std::abort();
        d.Step(3600);
    }
};

// The fighting board with the upgrades screen open over it: the busiest screen there is.
struct BusyScreen : FightingBoard {
    BusyScreen() {
        d.Click("Canvas/BottomBar/upgrades");
        d.Advance(0.5f);
    }
};

// Draws and presents a frame each iteration. With `moving` the game moves on a frame between
// iterations (not timed), so caches only help with what really stays the same; a fixed count of
// iterations makes every run draw the same ten seconds. The CPU column is the whole process's
// (every drawing thread), the time column the wall clock.
template <class Board>
void DrawFrames(benchmark::State& state, bool moving, const char* driver = "dummy") {
    auto board = std::make_unique<Board>();
    lk::GameContext& ctx = board->d.Ctx();
    lk::SdlBackend backend;
    if (!lk::OpenBenchWindow(state, ctx, backend, driver)) return;
    backend.Draw(ctx);
    backend.Present();
    for (auto _ : state) {
        if (moving) {
            state.PauseTiming();
            board->d.Step(1);
            state.ResumeTiming();
        }
        backend.Draw(ctx);
        backend.Present();
    }
    lk::DrawList dl;
    dl.SetDeferSprites(true);
    lk::BuildDrawList(ctx, dl);
    state.counters["triangles"] = static_cast<double>(dl.TriangleCount());
}

void BM_DrawnFrame(benchmark::State& state) {
    DrawFrames<FightingBoard>(state, true);
}
BENCHMARK(BM_DrawnFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_DrawnFrameQuiet(benchmark::State& state) {
    DrawFrames<QuietBoard>(state, true);
}
BENCHMARK(BM_DrawnFrameQuiet)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_DrawnFrameBusyScreen(benchmark::State& state) {
    DrawFrames<BusyScreen>(state, true);
}
BENCHMARK(BM_DrawnFrameBusyScreen)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The fighting board drawn again with nothing moved since the last frame.
void BM_DrawnFrameUnchanged(benchmark::State& state) {
    DrawFrames<FightingBoard>(state, false);
}
BENCHMARK(BM_DrawnFrameUnchanged)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The fighting board through a real window and its present, on the X display of $DISPLAY
// (scripts/bench starts a virtual one where there is none).
void BM_WindowFrame(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no X display (scripts/bench runs this under Xvfb)");
        return;
    }
    DrawFrames<FightingBoard>(state, true, "x11");
}
BENCHMARK(BM_WindowFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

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
    if (!lk::OpenBenchWindow(state, ctx, backend)) return;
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

// The fighting board's list drawn in full into a 540 x 960 surface by the caller alone: the
// rasteriser's own cost, with no scene walk and no dirty tiles (the whole process's CPU; under
// taskset -c 0, one thread's).
void BM_RasterFightFrame(benchmark::State& state) {
    FightingBoard board;
    lk::GameContext& ctx = board.d.Ctx();
    ctx.screen = lk::SdlBackend::Letterbox(540, 960, ctx.screen.canvasWidth, ctx.screen.canvasHeight);
    lk::DrawList dl;
    dl.SetDeferSprites(true);
    lk::BuildDrawList(ctx, dl);
    if (TTF_Init() != 0) {
        state.SkipWithError("no SDL_ttf");
        return;
    }
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    {
        lk::SdlPainter painter(nullptr, &ctx.log, target);
        for (auto _ : state) {
            painter.Raster().Invalidate();
            painter.Clear(lk::Color::RGB(0x1b1424));
            painter.Render(dl, ctx.screen.scale, {ctx.screen.offsetX, ctx.screen.offsetY},
                           SDL_Rect{0, 0, 540, 960});
        }
    }
    SDL_FreeSurface(target);
    TTF_Quit();
    state.counters["triangles"] = static_cast<double>(dl.TriangleCount());
}
BENCHMARK(BM_RasterFightFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
