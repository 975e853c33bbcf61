#include "app/Bot.h"
#include "app/GameScene.h"
#include "app/Invariants.h"
#include "app/QuitConfirm.h"
#include "app/QuitSignals.h"
#include "app/Recorder.h"
#include "app/Replay.h"
#include "app/SaveProblem.h"
#include "app/SoundBank.h"
#include "app/Runner.h"
#include "app/WebRun.h"
#include "engine/audio/AudioDevice.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileRead.h"
#include "engine/platform/FolderLock.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/run/FixedStep.h"
#include "engine/run/Frame.h"
#include "engine/scene/GameContext.h"
#include "engine/sdl/DesktopDevice.h"
#include "engine/sdl/SdlAudioDevice.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/ui/InputSystem.h"
#include "services/general/SceneLoader.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ctime>
#include <filesystem>
#include <iostream>

namespace lk {

namespace {

// The folder the player's progress goes to, and in `problem` why it cannot be kept there, if so.
// A folder that cannot even be made gives way to a temporary one; one that exists is kept even
// when it cannot be written, so the progress already in it is still played.
std::string ChooseDataDir(const RunConfig& config, std::string& shown, std::string& problem) {
    std::string dir = config.dataDir.empty() ? DesktopPaths::DefaultDataFolder() : config.dataDir;
    shown = dir.empty() ? std::string("your data folder") : dir;
    if (dir.empty() || !DesktopPaths::EnsureFolder(dir)) {
        problem = dir.empty() ? "there is no home folder to keep it in" : "the folder cannot be made";
        std::string tmp = DesktopPaths::MakeTempDataFolder();
        std::fprintf(stderr, "No usable data folder (%s); playing from %s, progress will not be kept\n",
                     shown.c_str(), tmp.c_str());
        return tmp;
    }
    problem = DataFolderProblem(dir);
    if (!problem.empty())
        std::fprintf(stderr, "The data folder %s cannot be written (%s); progress will not be kept\n",
                     dir.c_str(), problem.c_str());
    return dir;
}

// Xlib ends the process with exit() when the display connection is lost, from inside whatever SDL
// call noticed; while one of these is armed, the game saves on the way out.
std::function<void()>* saveAtExit = nullptr;
class SaveAtExit {
  public:
    explicit SaveAtExit(std::function<void()> save) : save_(std::move(save)) {
        static const bool registered = std::atexit([] {
                                           if (auto* save = saveAtExit) {
                                               saveAtExit = nullptr;
                                               (*save)();
                                           }
                                       }) == 0;
        if (registered) saveAtExit = &save_;
    }
    ~SaveAtExit() { saveAtExit = nullptr; }
    SaveAtExit(const SaveAtExit&) = delete;
    SaveAtExit& operator=(const SaveAtExit&) = delete;

  private:
    std::function<void()> save_;
};

// Takes the game scene down when it leaves scope. Declared after the services the scene is built
// on, it goes before them: the reverse order of build-up.
struct SceneTearDown {
    GameContext& ctx;
    ~SceneTearDown() { ctx.TearDown(); }
};

// Once a second, what the window's frames cost: on stderr with --frame-stats, and for the F3
// overlay in the window's corner.
class FrameStatsPrinter {
  public:
    FrameStatsPrinter(SdlBackend& backend, std::chrono::steady_clock::time_point launched, bool print)
        : backend_(backend), launched_(launched), since_(launched), cpu_(std::clock()), print_(print) {}
    void Frame() {
        const auto now = std::chrono::steady_clock::now();
        ++frames_;
        if (!first_) {
            first_ = true;
            if (print_)
                std::fprintf(
                    stderr,
                    "frame-stats: first frame %.0f ms after launch (window open at %.0f ms, game built "
                    "at %.0f ms), renderer %s (%s)\n",
                    Ms(now), Ms(windowOpen), Ms(gameBuilt), backend_.RendererName().c_str(),
                    backend_.RendererReason().c_str());
        }
        const double wall = std::chrono::duration<double>(now - since_).count();
        if (wall < 1) return;
        const std::clock_t cpu = std::clock();
        const auto& s = backend_.Stats();
        const double frameMs = 1000 * wall / frames_;
        const double cpuMs = 1000.0 * (cpu - cpu_) / CLOCKS_PER_SEC / frames_;
        const double core = 100.0 * (cpu - cpu_) / CLOCKS_PER_SEC / wall;
        const auto drawn = static_cast<unsigned long long>(s.framesDrawn - drawn_);
        const auto skipped = static_cast<unsigned long long>(s.framesSkipped - skipped_);
        // The share of the window a frame sent to it, on average (a software window only).
        const double window = std::max(1.0, static_cast<double>(s.windowPixels));
        const double shown = 100.0 * static_cast<double>(s.pixelsShown - shown_) / window / frames_;
        const char* renderer = backend_.RendererName().c_str();
        if (print_)
            std::fprintf(stderr,
                         "frame-stats: %.2f ms a frame, %.2f ms CPU a frame (%.0f %% of a core), %llu drawn, "
                         "%llu skipped, %.1f %% of the window redrawn, %zu triangles, %s\n",
                         frameMs, cpuMs, core, drawn, skipped, shown, s.triangles, renderer);
        char text[256];
        std::snprintf(text, sizeof text,
                      "%.2f ms a frame, %.2f ms CPU (%.0f %% of a core)\n%llu drawn, %llu skipped a second, "
                      "%.0f %% redrawn\n%zu triangles, %s",
                      frameMs, cpuMs, core, drawn, skipped, shown, s.triangles, renderer);
        backend_.SetOverlayText(text);
        since_ = now;
        cpu_ = cpu;
        frames_ = 0;
        drawn_ = s.framesDrawn;
        skipped_ = s.framesSkipped;
        shown_ = s.pixelsShown;
    }

    // The steps of the start, told with the first frame.
    std::chrono::steady_clock::time_point windowOpen, gameBuilt;

  private:
    double Ms(std::chrono::steady_clock::time_point t) const {
        return std::chrono::duration<double, std::milli>(t - launched_).count();
    }
    SdlBackend& backend_;
    std::chrono::steady_clock::time_point launched_, since_;
    std::clock_t cpu_;
    bool print_;
    int frames_ = 0;
    bool first_ = false;
    uint64_t drawn_ = 0, skipped_ = 0, shown_ = 0;
};

}  // namespace

int RunScreenshot(const RunConfig& config) {
    // Offscreen: the game runs as in a headless run, then one frame goes to the PNG.
    RunFolder folder;
    if (!folder.Open(config.dataDir)) return 2;
    const std::string& dataDir = folder.Path();
    // Services first, then the context, then the scene; torn down the other way round.
    JsonFilePrefs prefs(dataDir + "/prefs.json");
    DateTime start = DateTime::FromSystemLocal(std::time(nullptr));
    if (!config.clock.empty()) DateTime::FromText(config.clock, start);
    FakeClock clock(start.AddSeconds(config.away));
    FakeDevice device;
    device.dataFolder = dataDir;
    device.networkReachable = !config.offline;
    RecordingAudioDevice audio;
    audio.keepAtMost = 0;
    GameContext ctx(config.seed ? config.seed : 1);
    ctx.log.AddSink(std::make_shared<StderrSink>(LogLevel::Warning));
    ctx.prefs = &prefs;
    ctx.clock = &clock;
    ctx.device = &device;
    ctx.audio = &audio;
    ctx.headless = false;
    StartAppServices(ctx, config, dataDir, !config.noConsent);
    std::string error;
    if (!BootGame(ctx, config.contentDir, GameSceneOptions{false, false}, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (config.bot) ctx.GetScene().CreateNode("Bot")->AddComponent<Bot>();
    const float dt = 1.0f / 60.0f;
    const double seconds =
        std::isfinite(config.seconds) ? std::clamp(config.seconds, 0.0, kMaxRunSeconds) : 0;
    const int64_t frames = std::max<int64_t>(1, static_cast<int64_t>(seconds * 60.0 + 0.5));
    for (int64_t i = 0; i < frames; ++i) {
        clock.Advance(dt);
        RunFrame(ctx, dt, nullptr);
    }
    if (!SdlBackend::RenderToPng(ctx, config.screenshot, config.shotWidth, config.shotHeight)) {
        std::fprintf(stderr, "Could not write the screenshot to %s\n", config.screenshot.c_str());
        return 1;
    }
    std::cout << Summary(ctx, frames / 60.0, ctx.time.frameCount, 0).dump() << std::endl;
    return 0;
}

int RunWindow(const RunConfig& config, const Recording* replay) {
    QuitSignals signals;  // from the start: no signal may end the game past its save
    std::string shownDir, saveProblem;
    // A replay plays in a fresh folder holding the files as the recording found them.
    RunFolder replayFolder;
    std::string dataDir;
    if (replay) {
        std::string why;
        if (!replayFolder.Open("") || !WriteFolderFrom(*replay, replayFolder.Path(), why)) {
            std::fprintf(stderr, "Cannot replay: %s\n", why.empty() ? "no folder to play in" : why.c_str());
            return 2;
        }
        dataDir = shownDir = replayFolder.Path();
    } else {
        dataDir = ChooseDataDir(config, shownDir, saveProblem);
    }
    FolderLock folderLock;  // one game at a time on a folder, before anything reads it
    // A replay's own folder is held already, by the run folder it plays in.
    if (!replay && folderLock.Acquire(dataDir) == FolderLock::Result::Busy) {
        const std::string busy = "Lairkeep is already running on " + dataDir + "; close it first.";
        std::fprintf(stderr, "%s\n", busy.c_str());
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Lairkeep", busy.c_str(), nullptr);
        return 2;
    }
    // Every run keeps its recording from the start, for "Report a problem" and --record.
    Recording header;
    if (!replay) ReadFolderInto(dataDir, header);
    const uint64_t seed = replay        ? replay->seed
                          : config.seed ? config.seed
                                        : static_cast<uint64_t>(std::time(nullptr));
    GameContext ctx(seed);
    ctx.log.AddSink(std::make_shared<StderrSink>(LogLevel::Info));
    auto warn = [&ctx](const std::string& s) { ctx.log.Warning(s); };
    JsonFilePrefs prefs(dataDir + "/prefs.json", [&ctx](int level, const std::string& s) {
        ctx.log.Write(static_cast<LogLevel>(level), s);
    });
    SystemClock system;
    TamperResistantClock clock(system, prefs);
    FrameClock frameClock(clock);
    SdlBackend backend;
    // --renderer, else the setting, else the backend's own choice.
    const std::string path = config.renderer.empty() ? prefs.GetString("renderer") : config.renderer;
    backend.SetPath(path == "gpu"        ? SdlBackend::Path::Gpu
                    : path == "software" ? SdlBackend::Path::Software
                                         : SdlBackend::Path::Auto);
    const auto launched = std::chrono::steady_clock::now();
    if (!backend.Init(ctx, config.windowWidth, config.windowHeight)) {
        std::fprintf(stderr, "No window could be opened. Try --headless, or check the display.\n");
        return 1;
    }
    const auto windowOpen = std::chrono::steady_clock::now();
    // The sound card is looked for while the game starts, and the sounds are made once it is
    // found: a machine without one makes none.
    SdlAudioDevice audio(warn);
    audio.onOpen = [] { PrepareSoundTable(); };
    audio.OpenInBackground();
    DesktopDevice device(dataDir, &backend, warn);
    device.offline = config.offline;
    // The window opens where the player left it, and goes back exactly from fullscreen.
    device.RestoreWindowPlacement();
    backend.onToggleFullscreen = [&device] { device.ToggleFullscreen(); };
    // The tune waits while the player is in another window; the recording notes it.
    Recorder* noteFocus = nullptr;
    device.onFocusChange = [&audio, &noteFocus](bool focused) {
        audio.SetMusicPaused(!focused);
        if (noteFocus) noteFocus->NoteFocus(focused);
    };
    ctx.prefs = &prefs;
    ctx.clock = &frameClock;
    ctx.device = &device;
    ctx.audio = &audio;
    ctx.headless = false;
    std::unique_ptr<ReplayFeed> feed;
    std::unique_ptr<Recorder> recorder;
    if (replay) {
        feed = std::make_unique<ReplayFeed>(ctx, *replay);
        feed->takeScreen = false;  // drawn at this window's size
        ctx.clock = &feed->GameClock();
    } else {
        if (!config.remoteConfig.empty()) {
            std::string error;
            header.remoteConfig.clear();
            ReadRegularFile(config.remoteConfig, kMaxSaveFileBytes * 4, header.remoteConfig, error);
        }
        header.seed = seed;
        header.headless = false;
        header.saveProblem = saveProblem;
        header.offline = config.offline;
        header.noConsent = true;  // the player answers the terms in the game
        recorder = std::make_unique<Recorder>(ctx, frameClock, std::move(header));
        noteFocus = recorder.get();
        ProblemReports& reports = ctx.Statics<ProblemReports>();
        reports.recorder = recorder.get();
        reports.folder = dataDir + "/Reports";
    }
    SceneTearDown sceneGoesFirst{ctx};
    backend.onPause = [&](bool paused) {
        if (paused) {
            clock.Persist();
            prefs.Save();
        }
        ctx.onApplicationPause.Raise(paused);
    };

    AddProgressFigures(ctx);
    // The player answers the terms in the game. A headless run's recording, shown in a window,
    // is the game as that run built it: no tune, no opening card, the terms as it took them.
    const bool asHeadless = replay && replay->headless;
    if (asHeadless) ctx.headless = true;
    StartAppServices(ctx, config, dataDir, asHeadless && !replay->noConsent);
    std::string error;
    GameSceneOptions options;
    options.music = !asHeadless;
    options.splash = !asHeadless;
    // While the game's scene is built the window shows the loading screen, not a blank.
    SceneLoader::State(ctx).showFrameNow = [&] {
        backend.Draw(ctx);
        backend.Present();
    };
    if (!BootGame(ctx, config.contentDir, options, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const auto gameBuilt = std::chrono::steady_clock::now();
    // A replay meets the card its recorded run met: its own fresh folder can always be written.
    if (replay) saveProblem = replay->saveProblem;
    if (!saveProblem.empty()) ShowSaveProblem(ctx, shownDir, saveProblem);
    // The bot's presses are in the recording; only its node stood in the scene.
    if (replay && replay->bot) ctx.GetScene().CreateNode("Bot");
    // Esc on the main screen asks first; Yes leaves through the save below.
    device.onBackAtTop = [&ctx] { AskToQuit(ctx, [&ctx] { ctx.quitRequested = true; }); };
#ifndef NDEBUG
    // A debug build keeps an eye on what must always hold while it is played.
    ctx.GetScene().CreateNode("InvariantWatch")->AddComponent<InvariantWatch>();
#endif
    // The run's end, also when the display goes: the save, then the recording it was asked for.
    auto save = [&](bool displayLost) {
        // With the display gone, asking where the window is would end the process a second time
        // from inside its exit, which never returns.
        if (!displayLost) device.RememberWindowPlacement();
        ctx.onQuit.Raise();
        clock.Persist();
        prefs.Save();
        if (recorder && !config.record.empty()) {
            const auto summary = Summary(ctx, ctx.time.frameCount / 60.0, ctx.time.frameCount, 0);
            std::string why;
            if (recorder->Write(config.record, ctx.time.frameCount, summary.dump(), why))
                std::fprintf(stderr, "Recorded %lld frames to %s\n",
                             static_cast<long long>(ctx.time.frameCount), config.record.c_str());
            else
                std::fprintf(stderr, "No recording: %s\n", why.c_str());
        }
    };
    SaveAtExit lostDisplay([&save] { save(true); });
    uint64_t last = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    FixedStep simulation;
    FrameStatsPrinter stats(backend, launched, config.frameStats);
    stats.windowOpen = windowOpen;
    stats.gameBuilt = gameBuilt;
    auto frame = [&] {
        audio.Pump();
        backend.PollEvents(ctx);
        uint64_t now = SDL_GetPerformanceCounter();
        if (feed) {
            // The recorded steps, fast up to the part the recording shows; then the picture.
            const int due = simulation.Add((now - last) / freq);
            const bool before = ctx.time.frameCount < replay->showFrom;
            StepReplay(ctx, *feed, *replay, due, 0.03);
            if (before && ctx.time.frameCount >= replay->showFrom && replay->showFrom > 0)
                std::fprintf(stderr, "The replay shows the recording from frame %lld on\n",
                             static_cast<long long>(replay->showFrom));
            DrawFrame(ctx, &backend);
            if (ctx.time.frameCount >= replay->frames) ctx.quitRequested = true;
        } else {
            AdvanceFrame(ctx, simulation, (now - last) / freq, &backend);
        }
        last = now;
        backend.Present();
        stats.Frame();
    };
#ifdef __EMSCRIPTEN__
    // The browser runs the frames; this function's locals stay alive under them.
    WebHooks hooks;
    hooks.pause = [&backend](bool hidden) { backend.SetPaused(hidden); };
    hooks.back = [&ctx] { ctx.Input().BackKey(); };
    hooks.state = [&ctx, &backend] {
        nlohmann::json j =
            WebTestState(ctx, Summary(ctx, ctx.time.time, ctx.time.frameCount, ctx.time.unscaledTime));
        j["renderer"] = backend.RendererName();
        return j;
    };
    RunInBrowser(
        [&, save] {
            if (ctx.quitRequested) {
                save(false);
                return false;
            }
            frame();
            return true;
        },
        std::move(hooks));
    return 0;
#else
    while (!ctx.quitRequested && !QuitSignals::Received()) frame();
    save(false);
    if (feed) {
        const auto summary =
            Summary(ctx, ctx.time.frameCount / 60.0, ctx.time.frameCount,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - launched).count());
        std::cout << summary.dump() << std::endl;
        if (!ReportReplay(*feed, *replay, ctx)) return 4;
    }
    return QuitSignals::ExitCode();
#endif
}

}  // namespace lk
