#include "app/GameScene.h"
#include "app/Recorder.h"
#include "engine/headless/TestDriver.h"
#include "engine/run/Frame.h"
#include "engine/ui/InputSystem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// The game after a minute of play, with a finger dragging across the board every frame (the
// busiest input a person makes), recorded or not. What recording costs a frame is the difference
// of the two; it must stay under 1 % of the 16.7 ms a frame has at 60 frames a second.
struct Game {
    lk::TestDriver d{5};
    lk::FrameClock clock{d.Clock()};
    std::unique_ptr<lk::Recorder> recorder;
    explicit Game(bool record) {
        std::string error;
        if (!lk::BootGame(d.Ctx(), LAIRKEEP_CONTENT_DIR, lk::GameSceneOptions{false, true, false}, error))
            std::abort();
        d.Step(3600);
        if (record) recorder = std::make_unique<lk::Recorder>(d.Ctx(), clock, lk::Recording{});
    }
    void Frame(int i) {
        d.Clock().Advance(1.0 / 60.0);
        d.Ctx().Input().PointerMove({300.0f + static_cast<float>(i % 400), 1300.0f});
        lk::RunFrame(d.Ctx(), 1.0f / 60.0f, nullptr);
    }
};

void FrameRun(benchmark::State& state, bool record) {
    Game g(record);
    int i = 0;
    for (auto _ : state) g.Frame(i++);
    if (g.recorder) state.counters["events"] = static_cast<double>(g.recorder->Data().events.size());
}

void BM_FrameNotRecorded(benchmark::State& state) {
    FrameRun(state, false);
}
BENCHMARK(BM_FrameNotRecorded)->Unit(benchmark::kMicrosecond);

void BM_FrameRecorded(benchmark::State& state) {
    FrameRun(state, true);
}
BENCHMARK(BM_FrameRecorded)->Unit(benchmark::kMicrosecond);

// The recorder's own share of one frame: a move to note, the clock to read, and once in sixty
// frames the checksum of the state. Its time over the 16.7 ms of a frame is the share to watch.
void BM_RecorderPerFrame(benchmark::State& state) {
    Game g(true);
    std::vector<lk::InputSystem::Raw> events;
    int64_t frame = g.d.Ctx().time.frameCount;
    for (auto _ : state) {
        events.assign(1, lk::InputSystem::Raw{lk::InputSystem::RawKind::Move, {400, 1300}, 0, 0, 0, {}});
        g.d.Ctx().time.frameCount = ++frame;
        g.d.Ctx().Input().onRoute(events);
    }
}
BENCHMARK(BM_RecorderPerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
