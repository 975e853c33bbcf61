// The story editor's own runs: a landscape window, or one frame drawn offscreen.
#include "app/QuitSignals.h"
#include "app/Runner.h"
#include "engine/platform/Paths.h"
#include "engine/run/FixedStep.h"
#include "engine/run/Frame.h"
#include "engine/scene/GameContext.h"
#include "engine/sdl/SdlBackend.h"
#include "story/editor/EditorLook.h"
#include "story/editor/EditorScene.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace lk {

namespace {

// Tears the scene down on every way out of the function, early returns included. It holds a
// reference, so it must be declared after the context, and after the backend where there is one:
// locals are destroyed in reverse order, and both then still exist.
struct EditorTearDown {
    GameContext& ctx;
    ~EditorTearDown() { ctx.TearDown(); }
};

StoryEditorOptions EditorFolders(const RunConfig& config, const std::string& dataDir) {
    StoryEditorOptions o;
    o.dataDir = dataDir;
    o.storiesDir = config.storiesDir.empty() ? (std::filesystem::path(config.contentDir) / "stories").string()
                                             : config.storiesDir;
    return o;
}

int EditorScreenshot(const RunConfig& config) {
    // Declared before the context, so the folder outlives the scene built on it.
    RunFolder folder;
    if (!folder.Open(config.dataDir)) return 2;
    // Without --seed the picture starts from seed 1 and not from the clock, so that repeated shots
    // start alike.
    GameContext ctx(config.seed ? config.seed : 1);
    ctx.log.AddSink(std::make_shared<StderrSink>(LogLevel::Warning));
    ctx.headless = false;
    EditorTearDown tearDown{ctx};
    BuildStoryEditor(ctx, EditorFolders(config, folder.Path()));
    // Converting NaN or infinity to an integer is undefined, so such a length becomes 0; anything
    // over an hour is cut to an hour.
    const double seconds = std::isfinite(config.seconds) ? std::clamp(config.seconds, 0.0, 3600.0) : 0;
    // Rounds to whole frames at 60 a second: 2.5 seconds make 150 frames, and 0 seconds still make
    // one, so the scene has run before it is drawn.
    const int64_t frames = std::max<int64_t>(1, static_cast<int64_t>(seconds * 60.0 + 0.5));
    for (int64_t i = 0; i < frames; ++i) RunFrame(ctx, 1.0f / 60.0f, nullptr);
    if (!SdlBackend::RenderToPng(ctx, config.screenshot, config.shotWidth, config.shotHeight)) {
        std::fprintf(stderr, "Could not write the screenshot to %s\n", config.screenshot.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int RunEditor(const RunConfig& config) {
    if (!config.screenshot.empty()) return EditorScreenshot(config);
    QuitSignals signals;  // a signal ends the editor through its autosave
    std::string dataDir = config.dataDir.empty() ? DesktopPaths::DefaultDataFolder() : config.dataDir;
    std::string error;
    if (dataDir.empty() || !DesktopPaths::EnsureFolder(dataDir, error)) {
        std::fprintf(stderr, "No data folder for the editor's autosave (%s): %s\n", dataDir.c_str(),
                     error.c_str());
        return 2;
    }
    GameContext ctx(config.seed ? config.seed : static_cast<uint64_t>(std::time(nullptr)));
    ctx.log.AddSink(std::make_shared<StderrSink>(LogLevel::Info));
    // The window letterboxes the editor's own landscape canvas.
    ctx.screen.canvasWidth = editorlook::kCanvasWidth;
    ctx.screen.canvasHeight = editorlook::kCanvasHeight;
    SdlBackend backend;
    if (!backend.Init(ctx, config.windowWidth, config.windowHeight)) {
        std::fprintf(stderr, "No window could be opened for the editor. Check the display.\n");
        return 1;
    }
    SDL_SetWindowTitle(backend.Window(), "Lairkeep story editor");
    ctx.headless = false;
    EditorTearDown tearDown{ctx};
    BuildStoryEditor(ctx, EditorFolders(config, dataDir));
    uint64_t last = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    FixedStep simulation;
    // A close request and a signal both only end the loop, so either way the quit event below is
    // raised.
    while (!ctx.quitRequested && !QuitSignals::Received()) {
        backend.PollEvents(ctx);
        uint64_t now = SDL_GetPerformanceCounter();
        // Ticks divided by ticks per second give the real seconds since the last pass.
        AdvanceFrame(ctx, simulation, (now - last) / freq, &backend);
        last = now;
        backend.Present();
    }
    // Raised by hand before returning, while the scene still stands; the teardown follows when the
    // function ends.
    ctx.onQuit.Raise();  // the editor writes its autosave
    return QuitSignals::ExitCode();
}

}  // namespace lk
