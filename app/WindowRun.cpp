#include "app/GameScene.h"
#include "app/Invariants.h"
#include "app/Runner.h"
#include "engine/audio/AudioDevice.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FolderLock.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/run/FixedStep.h"
#include "engine/run/Frame.h"
#include "engine/scene/GameContext.h"
#include "engine/sdl/DesktopDevice.h"
#include "engine/sdl/SdlAudioDevice.h"
#include "engine/sdl/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iostream>

namespace lk {

namespace {

std::string ChooseDataDir(const RunConfig& config) {
    std::string dir = config.dataDir.empty() ? DesktopPaths::DefaultDataFolder() : config.dataDir;
    if (dir.empty() || !DesktopPaths::EnsureFolder(dir)) {
        std::string tmp = DesktopPaths::MakeTempDataFolder();
        std::fprintf(stderr, "No usable data folder (%s); playing from %s, progress will not be kept\n",
                     dir.c_str(), tmp.c_str());
        dir = tmp;
    }
    return dir;
}

}  // namespace

int RunScreenshot(const RunConfig& config) {
    // Offscreen: the game runs as in a headless run, then one frame goes to the PNG.
    std::string dataDir = config.dataDir.empty() ? DesktopPaths::MakeTempDataFolder() : config.dataDir;
    DesktopPaths::EnsureFolder(dataDir);
    FolderLock folderLock;  // one game at a time on a folder, before anything reads it
    if (!config.dataDir.empty() && folderLock.Acquire(dataDir) == FolderLock::Result::Busy) {
        std::fprintf(stderr, "Lairkeep is already running on %s; close it first.\n", dataDir.c_str());
        return 2;
    }
    GameContext ctx(config.seed ? config.seed : 1);
    ctx.log.AddSink(std::make_shared<StderrSink>(LogLevel::Warning));
    JsonFilePrefs prefs(dataDir + "/prefs.json");
    FakeClock clock(DateTime::FromSystemLocal(std::time(nullptr)));
    FakeDevice device;
    RecordingAudioDevice audio;
    ctx.prefs = &prefs;
    ctx.clock = &clock;
    ctx.device = &device;
    ctx.audio = &audio;
    ctx.headless = false;
    std::string error;
    if (!BootGame(ctx, config.contentDir, GameSceneOptions{false, false}, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const float dt = 1.0f / 60.0f;
    const int64_t frames = std::max<int64_t>(1, static_cast<int64_t>(config.seconds * 60.0 + 0.5));
    for (int64_t i = 0; i < frames; ++i) {
        clock.Advance(dt);
        RunFrame(ctx, dt, nullptr);
    }
    if (!SdlBackend::RenderToPng(ctx, config.screenshot, 1080, 1920)) {
        std::fprintf(stderr, "Could not write the screenshot to %s\n", config.screenshot.c_str());
        return 1;
    }
    std::cout << Summary(ctx, frames / 60.0, ctx.time.frameCount, 0).dump() << std::endl;
    return 0;
}

int RunWindow(const RunConfig& config) {
    std::string dataDir = ChooseDataDir(config);
    FolderLock folderLock;  // one game at a time on a folder, before anything reads it
    if (folderLock.Acquire(dataDir) == FolderLock::Result::Busy) {
        const std::string busy = "Lairkeep is already running on " + dataDir + "; close it first.";
        std::fprintf(stderr, "%s\n", busy.c_str());
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Lairkeep", busy.c_str(), nullptr);
        return 2;
    }
    GameContext ctx(config.seed ? config.seed : static_cast<uint64_t>(std::time(nullptr)));
    ctx.log.AddSink(std::make_shared<StderrSink>(LogLevel::Info));
    auto warn = [&ctx](const std::string& s) { ctx.log.Warning(s); };
    JsonFilePrefs prefs(dataDir + "/prefs.json", [&ctx](int level, const std::string& s) {
        ctx.log.Write(static_cast<LogLevel>(level), s);
    });
    SystemClock system;
    TamperResistantClock clock(system, prefs);
    SdlBackend backend;
    if (!backend.Init(ctx, config.windowWidth, config.windowHeight)) {
        std::fprintf(stderr, "No window could be opened. Try --headless, or check the display.\n");
        return 1;
    }
    SdlAudioDevice audio(warn);
    audio.Open();
    DesktopDevice device(dataDir, &backend, warn);
    ctx.prefs = &prefs;
    ctx.clock = &clock;
    ctx.device = &device;
    ctx.audio = &audio;
    ctx.headless = false;
    backend.onPause = [&](bool paused) {
        if (paused) {
            clock.Persist();
            prefs.Save();
        }
        ctx.onApplicationPause.Raise(paused);
    };

    std::string error;
    GameSceneOptions options;
    options.music = true;
    if (!BootGame(ctx, config.contentDir, options, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
#ifndef NDEBUG
    // A debug build keeps an eye on what must always hold while it is played.
    ctx.GetScene().CreateNode("InvariantWatch")->AddComponent<InvariantWatch>();
#endif
    uint64_t last = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    FixedStep simulation;
    while (!ctx.quitRequested) {
        backend.PollEvents(ctx);
        uint64_t now = SDL_GetPerformanceCounter();
        AdvanceFrame(ctx, simulation, (now - last) / freq, &backend);
        last = now;
        backend.Present();
    }
    ctx.onQuit.Raise();
    clock.Persist();
    prefs.Save();
    return 0;
}

}  // namespace lk
