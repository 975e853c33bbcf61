#include "app/GameScene.h"
#include "engine/headless/TestDriver.h"
#include "engine/run/Frame.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/SceneDraw.h"
#include "engine/sdl/SdlBackend.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>

namespace {

// The game scene as a new player sees it after a minute of play.
struct Game {
    lk::TestDriver d{5};
    Game() {
        std::string error;
        if (!lk::BootGame(d.Ctx(), LAIRKEEP_CONTENT_DIR, lk::GameSceneOptions{false, true, false}, error))
            std::abort();
        d.Step(3600);
    }
};

void BM_FrameLogic(benchmark::State& state) {
    Game g;
    for (auto _ : state) lk::RunFrame(g.d.Ctx(), 1.0f / 60.0f, nullptr);
    state.counters["nodes"] = static_cast<double>(g.d.Ctx().GetScene().NodeCount());
}
BENCHMARK(BM_FrameLogic)->Unit(benchmark::kMicrosecond);

void BM_BuildDrawList(benchmark::State& state) {
    Game g;
    lk::DrawList dl;
    for (auto _ : state) {
        dl.Clear();
        lk::BuildDrawList(g.d.Ctx(), dl);
        benchmark::DoNotOptimize(dl.TriangleCount());
    }
    state.counters["triangles"] = static_cast<double>(dl.TriangleCount());
}
BENCHMARK(BM_BuildDrawList)->Unit(benchmark::kMicrosecond);

// A --screenshot: the scene drawn offscreen at twice the size, filtered down and encoded as a PNG
// (most of the time goes to the encoding). Not a window's frame: see BM_DrawnFrame for that.
void BM_ScreenshotPng(benchmark::State& state) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    Game g;
    for (auto _ : state) lk::SdlBackend::RenderToPng(g.d.Ctx(), "/tmp/lairkeep-bench.png", 540, 960);
}
BENCHMARK(BM_ScreenshotPng)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
