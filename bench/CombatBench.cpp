#include "bench/FightingBoard.h"
#include "engine/run/Frame.h"

#include <benchmark/benchmark.h>

namespace {

// One frame of game logic on a full board fighting five hunters, spells and coins in flight.
void BM_FightFrame(benchmark::State& state) {
    lk::FightingBoard board;
    for (auto _ : state) lk::RunFrame(board.d.Ctx(), 1.0f / 60.0f, nullptr);
    state.counters["kills"] = board.enemies->kills;
}
BENCHMARK(BM_FightFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
