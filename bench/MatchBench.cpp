#include "engine/data/ContentReader.h"
#include "engine/headless/TestDriver.h"
#include "engine/run/Frame.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "game/match3/MatchData.h"
#include "game/match3/MatchManager.h"
#include "game/match3/MatchPiece.h"
#include "game/match3/MatchScene.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

using namespace lk;

// Keeps every refill forced, so a cascade never ends.
struct EndlessHost : IMatchHost {
    int matches = 0;
    void RegisterActionInProgress(bool inProgress) override {
        if (!inProgress) matches = 0;
    }
    void RegisterMoveMade() override { ++matches; }
    int MatchesThisMove() const override { return matches; }
    bool ShouldForceChain() override { return true; }
    void Attack(const std::string&, Vec3) override {}
};

// The shipped 8 x 8 board on an empty canvas.
struct Board {
    EndlessHost host;
    TestDriver d{3};
    MatchManager* m = nullptr;
    Board() {
        nlohmann::json doc;
        std::string error;
        MatchContent content;
        if (!ContentReader::LoadFile(std::string(LAIRKEEP_CONTENT_DIR) + "/match3.json", doc, error) ||
            !ReadMatchContent(doc, content, error))
            std::abort();
        Node* canvas = d.Ctx().GetScene().CreateNode("Canvas");
        m = BuildMatchBoard(d.Ctx(), canvas, content, &host);
        d.Audio().keepAtMost = 0;  // long runs keep no record of every sound
        m->StartGame();
        d.Step(2);
    }
};

void BM_PossibleMoves(benchmark::State& state) {
    Board b;
    int moves = 0;
    for (auto _ : state) benchmark::DoNotOptimize(moves = b.m->GetPossibleMoves());
    state.counters["moves"] = moves;
}
BENCHMARK(BM_PossibleMoves)->Unit(benchmark::kMicrosecond);

// The fills of a fresh board, with its move check, on the pieces there are.
void BM_CreateBoard(benchmark::State& state) {
    Board b;
    int fills = 0;
    for (auto _ : state) fills += b.m->FillUntilPlayable();
    state.counters["fillsPerBoard"] = benchmark::Counter(fills, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CreateBoard)->Unit(benchmark::kMicrosecond);

// A whole new board: the 64 pieces made (node, icon, animation), filled and popped in.
void BM_CreateBoardWithPieces(benchmark::State& state) {
    Board b;
    for (auto _ : state) {
        b.m->CreateBoard();
        b.d.Ctx().GetScene().FlushDestroyed();
    }
}
BENCHMARK(BM_CreateBoardWithPieces)->Unit(benchmark::kMicrosecond);

// One frame of the board in a cascade that never ends: explosions, falls, refills, re-rolls, the
// pieces' animations and sparks; nothing drawn.
void BM_CascadeFrame(benchmark::State& state) {
    Board b;
    // A run on the bottom row starts it; every refill after is forced to hold another.
    for (int c = 0; c < 3; ++c) b.m->At(c, 0)->SetType(&b.m->pieceTypes[0]);
    b.m->StartRoutine(b.m->CheckForMatches(false));
    for (int i = 0; i < 120; ++i) RunFrame(b.d.Ctx(), 1.0f / 60.0f, nullptr);
    for (auto _ : state) RunFrame(b.d.Ctx(), 1.0f / 60.0f, nullptr);
    state.counters["exploded"] = b.host.matches;
}
BENCHMARK(BM_CascadeFrame)->Unit(benchmark::kMicrosecond);

// The same frame with the board standing still, for comparison.
void BM_IdleBoardFrame(benchmark::State& state) {
    Board b;
    b.d.Step(60);
    for (auto _ : state) RunFrame(b.d.Ctx(), 1.0f / 60.0f, nullptr);
}
BENCHMARK(BM_IdleBoardFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
