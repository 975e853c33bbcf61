#include "bench/BenchWindow.h"
#include "bench/FightingBoard.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/SceneDraw.h"
#include "presentation/BackgroundManager.h"
#include "presentation/backdrops/BackdropView.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using lk::FightingBoard;

// One painted backdrop on its own (the argument is its index in backgrounds.json): what a frame
// spends on the picture behind the fight, and how many triangles it adds.
void BM_PaintBackdrop(benchmark::State& state) {
    FightingBoard board;
    auto* bg = lk::BackgroundManager::Instance(board.d.Ctx());
    const auto index = static_cast<size_t>(state.range(0));
    if (!bg || index >= bg->allBackgrounds.size()) {
        state.SkipWithError("no such backdrop");
        return;
    }
    bg->Restore(static_cast<int>(index), "");
    board.d.Step(1);
    lk::DrawList dl;
    const lk::Affine at = bg->mainImage->GetNode().WorldMatrix();
    for (auto _ : state) {
        dl.Clear();
        bg->mainImage->Draw(dl, at);
        benchmark::DoNotOptimize(dl.TriangleCount());
    }
    state.counters["triangles"] = static_cast<double>(dl.TriangleCount());
}
BENCHMARK(BM_PaintBackdrop)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

// The fighting board drawn by the window path while the backdrop changes: both pictures are on
// the screen, the costliest moment of the strip. Held halfway for the whole run.
void BM_DrawnFrameDuringBackdropChange(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    FightingBoard board;
    lk::GameContext& ctx = board.d.Ctx();
    auto* bg = lk::BackgroundManager::Instance(ctx);
    bg->NextBackground();
    board.d.Step(30);
    bg->transitionSpeed = 0;
    lk::SdlBackend backend;
    if (!lk::OpenBenchWindow(state, ctx, backend)) return;
    for (auto _ : state) {
        state.PauseTiming();
        board.d.Step(1);
        state.ResumeTiming();
        backend.Draw(ctx);
        backend.Present();
    }
    if (!bg->Changing()) state.SkipWithError("the change ended");
    lk::DrawList dl;
    lk::BuildDrawList(ctx, dl);
    state.counters["triangles"] = static_cast<double>(dl.TriangleCount());
}
BENCHMARK(BM_DrawnFrameDuringBackdropChange)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace
