// The story editor with a large story: 300 slates wired to one another.
#include "engine/headless/TestDriver.h"
#include "engine/run/Frame.h"
#include "engine/scene/Node.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/ui/InputSystem.h"
#include "story/editor/CameraController.h"
#include "story/editor/ConnectorNode.h"
#include "story/editor/EditorScene.h"
#include "story/editor/StoryEditor.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

using namespace lk;

// 300 slates on a grid, twenty to a row: choices, randomisers, rewards and exits, every row wired
// to a slate further on.
struct BigStory {
    TestDriver d{3};
    StoryEditor* ed = nullptr;
    std::filesystem::path dir;

    BigStory() {
        dir = std::filesystem::temp_directory_path() / ("lk-editor-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        ed = BuildStoryEditor(d.Ctx(), {dir.string(), (dir / "stories").string()});
        d.Step(2);
        const SlateKind kinds[] = {SlateKind::Choice, SlateKind::Randomiser, SlateKind::Choice,
                                   SlateKind::Reward, SlateKind::Exit};
        std::vector<StorySlate*> slates;
        for (int i = 0; i < 300; ++i)
            slates.push_back(ed->SpawnSlate(kinds[i % 5], {static_cast<float>(i % 20) * 600.0f - 5800,
                                                           static_cast<float>(i / 20) * 560.0f - 4200}));
        for (size_t i = 0; i < slates.size(); ++i) {
            auto link = [&](ConnectorNode* n, size_t k) {
                n->SetupConnection(slates[(i + k) % slates.size()]);
            };
            if (auto* c = dynamic_cast<StoryChoiceSlate*>(slates[i]))
                for (size_t r = 0; r < 2; ++r) link(c->allOptions[r]->node, r + 1);
            if (auto* c = dynamic_cast<StoryRandSlate*>(slates[i]))
                for (size_t r = 0; r < 2; ++r) link(c->allOptions[r]->node, r + 2);
        }
        ed->entryNode->SetupConnection(slates[0]);
        ed->camera->CentreOn(slates[0]->GetNode().position + Vec2{400, 300});
        ed->Changed();
        d.Step(2);
    }
    ~BigStory() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// One frame while the author drags a slate across the view: the input routed, the wires of the
// slate redrawn, the scene walked and drawn by the window's own path (a 1600 x 900 window on the
// dummy video driver).
void BM_EditorDragFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    BigStory story;
    GameContext& ctx = story.d.Ctx();
    SdlBackend backend;
    if (!backend.Init(ctx, 1600, 900)) {
        state.SkipWithError("no window");
        return;
    }
    backend.SetTargetFrameRate(0);
    SDL_SetWindowSize(backend.Window(), 1600, 900);
    backend.PollEvents(ctx);
    StorySlate* s = story.ed->Slates()[0];
    const Vec2 start = s->GetNode().FindChild("Header")->WorldPosition();
    ctx.Input().PointerMove(start);
    ctx.Input().PointerDown(start);
    StepFrame(ctx, 1.0f / 60.0f);
    int i = 0;
    for (auto _ : state) {
        const float t = static_cast<float>(i++ % 120) / 120.0f;
        ctx.Input().PointerMove(start + Vec2{40 + 500 * t, 200 * t});
        StepFrame(ctx, 1.0f / 60.0f);
        backend.Draw(ctx);
        backend.Present();
    }
    state.counters["dragging"] = s->dragging ? 1 : 0;
    state.counters["slates"] = static_cast<double>(story.ed->Slates().size());
}
BENCHMARK(BM_EditorDragFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

// The live check of the story after one change (a wire taken away or put back): the story
// gathered from the canvas, validated, and every slate and node marked.
void BM_EditorValidateChange(benchmark::State& state) {
    BigStory story;
    ConnectorNode* n = dynamic_cast<StoryChoiceSlate*>(story.ed->Slates()[0])->allOptions[0]->node;
    StorySlate* target = story.ed->Slates()[1];
    bool on = true;
    for (auto _ : state) {
        on = !on;
        if (on)
            n->SetupConnection(target);
        else
            n->ClearConnection();
        story.ed->Validate();
    }
    state.counters["faults"] = story.ed->FaultCount();
    state.counters["lastMs"] = story.ed->LastValidationMs();
}
BENCHMARK(BM_EditorValidateChange)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// What a change costs in all at the end of its frame: the undo step (the story written out and
// compared with the last one) and the check.
void BM_EditorRecordChange(benchmark::State& state) {
    BigStory story;
    ConnectorNode* n = dynamic_cast<StoryChoiceSlate*>(story.ed->Slates()[0])->allOptions[0]->node;
    StorySlate* target = story.ed->Slates()[1];
    bool on = true;
    for (auto _ : state) {
        on = !on;
        if (on)
            n->SetupConnection(target);
        else
            n->ClearConnection();
        story.ed->Changed();
        story.ed->Settle();
    }
    state.counters["undoSteps"] = static_cast<double>(story.ed->UndoDepth());
}
BENCHMARK(BM_EditorRecordChange)->Unit(benchmark::kMicrosecond);

}  // namespace
