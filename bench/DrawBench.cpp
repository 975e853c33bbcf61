#include "app/GameScene.h"
#include "engine/headless/TestDriver.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/SceneDraw.h"
#include "game/board/GameManager.h"
#include "game/combat/EnemyManager.h"
#include "game/combat/HunterAvatar.h"
#include "game/combat/HunterSlot.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// The busiest board there is: every slot filled at level 6, five hunters walked in and fighting,
// spells and coins in flight.
struct FightingBoard {
    lk::TestDriver d{9};
    FightingBoard() {
        std::string error;
        if (!lk::BootGame(d.Ctx(), LAIRKEEP_CONTENT_DIR, lk::GameSceneOptions{}, error)) std::abort();
        auto* gm = lk::GameManager::Instance(d.Ctx());
        auto* enemies = lk::EnemyManager::Instance(d.Ctx());
        lk::Node* hunters = d.FindByName("Hunters");
        for (int i = 0; i < 2; ++i) {
            lk::Node* pos = hunters->AddChild("Extra" + std::to_string(i));
            pos->position = {-300.0f + 600 * i, 60};
            auto* slot = pos->AddComponent<lk::HunterSlot>();
            slot->hunterAvatar = lk::HunterAvatar::Create(d.Ctx(), pos);
            enemies->slots.push_back(slot);
        }
        for (auto* s : gm->AllSlots()) s->SetupEmpty(true);
        for (auto* s : gm->AllSlots()) gm->AddMonsterToSlot(s, 6);
        enemies->Init();
        d.Step(60 * 12);
    }
};

// One frame of that board as the window shows it: a 540 x 960 window on the dummy video driver,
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
