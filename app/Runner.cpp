#include "app/Runner.h"

#include "app/Bot.h"
#include "app/Content.h"
#include "app/GameScene.h"
#include "app/Invariants.h"
#include "app/ProgressChart.h"
#include "app/QuitConfirm.h"
#include "app/QuitSignals.h"
#include "app/Recorder.h"
#include "app/Replay.h"
#include "app/SaveProblem.h"
#include "engine/core/Format.h"
#include "engine/audio/AudioDevice.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Device.h"
#include "engine/platform/FileRead.h"
#include "engine/platform/FolderLock.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/run/Frame.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Scene.h"
#include "game/economy/TimeSinceAwayHandler.h"
#include "game/economy/UpgradeManager.h"
#include "services/general/AppServices.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#if __has_include(<sys/resource.h>)
#include <sys/resource.h>
#endif

namespace lk {

nlohmann::json Summary(GameContext& ctx, double seconds, int64_t frames, double wall) {
    nlohmann::json j;
    j["seconds"] = seconds;
    j["frames"] = frames;
    j["wall"] = wall;
    // Simulated seconds per second of wall time.
    j["speed"] = wall > 0 ? seconds / wall : 0.0;
    j["errors"] = ctx.log.ErrorCount();
    j["warnings"] = ctx.log.WarningCount();
    j["nodes"] = ctx.GetScene().NodeCount();
    if (auto* rec = dynamic_cast<RecordingAudioDevice*>(ctx.audio)) j["sounds"] = rec->played;
    for (auto& f : ctx.Statics<SummaryFigures>().contributors) f(j);
#if __has_include(<sys/resource.h>)
    // The most memory the process has held so far, in megabytes.
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0) j["peakMemoryMB"] = usage.ru_maxrss / 1024.0;
#endif
    return j;
}

// The progress figures of the summary: levels bought over the five upgrades, gold paid for time away.
void AddProgressFigures(GameContext& ctx) {
    ctx.Statics<SummaryFigures>().contributors.push_back([&ctx](nlohmann::json& j) {
        auto* upgrades = UpgradeManager::Instance(ctx);
        j["upgrades"] = upgrades ? upgrades->TotalLevels() : 0;
        j["awayGold"] = TimeSinceAwayHandler::Shared(ctx).paidThisRun;
    });
}

namespace {

// The device of a headless run; in the replay of a window run, the back key on the main screen
// asks to quit, as the window does.
class ReplayDevice : public FakeDevice {
  public:
    GameContext* ctx = nullptr;
    bool askToQuit = false;
    void SendToBackground() override {
        FakeDevice::SendToBackground();
        if (askToQuit && ctx) AskToQuit(*ctx, [c = ctx] { c->quitRequested = true; });
    }
};

}  // namespace

void StartAppServices(GameContext& ctx, const RunConfig& config, const std::string& dataDir,
                      bool acceptTerms) {
    InitializeAppServices(ctx, AppServicesConfig{dataDir, config.remoteConfig, acceptTerms});
    ctx.Statics<SummaryFigures>().contributors.push_back(
        [&ctx](nlohmann::json& j) { j["analyticsEvents"] = AnalyticsEventsWritten(ctx); });
}

RunFolder::~RunFolder() {
    std::error_code ec;
    if (temporary_ && !path_.empty()) std::filesystem::remove_all(path_, ec);
}

bool RunFolder::Open(const std::string& given) {
    temporary_ = given.empty();
    path_ = temporary_ ? DesktopPaths::MakeTempDataFolder() : given;
    if (path_.empty() || !DesktopPaths::EnsureFolder(path_)) {
        std::fprintf(stderr, "No data folder to run in (%s)\n", path_.c_str());
        return false;
    }
    if (lock_.Acquire(path_) == FolderLock::Result::Busy) {
        std::fprintf(stderr, "Lairkeep is already running on %s; close it first.\n", path_.c_str());
        return false;
    }
    return true;
}

int RunHeadless(const RunConfig& config, const Recording* replay) {
    QuitSignals signals;  // a run told to stop ends through the same path as one that is done
    const auto wallStart = std::chrono::steady_clock::now();
    RunFolder folder;
    // A replay starts from the folder as the recording found it, in a fresh one of its own.
    if (!folder.Open(replay ? std::string() : config.dataDir)) return 2;
    const std::string& dataDir = folder.Path();
    std::string why;
    if (replay && !WriteFolderFrom(*replay, dataDir, why)) {
        std::fprintf(stderr, "Cannot replay: %s\n", why.c_str());
        return 2;
    }
    // A recording keeps the folder's files as they are before anything reads or writes them.
    Recording header;
    if (!config.record.empty()) ReadFolderInto(dataDir, header);
    // Remote values from a file of the player's choosing go into the recording as the folder's.
    if (!config.record.empty() && !config.remoteConfig.empty()) {
        std::string error;
        header.remoteConfig.clear();
        ReadRegularFile(config.remoteConfig, kMaxSaveFileBytes * 4, header.remoteConfig, error);
    }
    // Built up services first, then the context they plug into, then the scene; torn down the other
    // way round, so nothing in the scene outlives what it plays, saves or reads the time through.
    JsonFilePrefs prefs(dataDir + "/prefs.json");
    // Game time drives the clock, so a minute of play is a minute on every date the game keeps.
    DateTime start = DateTime::FromSystemLocal(std::time(nullptr));
    if (!config.clock.empty()) DateTime::FromText(config.clock, start);
    FakeClock clock(start.AddSeconds(config.away));
    // As on a phone, the game reads the clock through its guard: setting it back replays nothing.
    TamperResistantClock guarded(clock, prefs);
    FrameClock frameClock(guarded);
    ReplayDevice device;
    // The window asks before it leaves the game on the back key; its replay must too.
    device.askToQuit = replay && !replay->headless;
    device.dataFolder = dataDir;
    device.networkReachable = !(replay ? replay->offline : config.offline);
    RecordingAudioDevice audio;
    audio.keepAtMost = 0;  // only counted: a week of play makes a million sounds
    uint64_t seed = replay        ? replay->seed
                    : config.seed ? config.seed
                                  : static_cast<uint64_t>(std::time(nullptr));
    GameContext ctx(seed);
    ctx.log.AddSink(std::make_shared<StderrSink>(LogLevel::Warning));
    ctx.prefs = &prefs;
    ctx.clock = &guarded;
    ctx.device = &device;
    device.ctx = &ctx;
    ctx.audio = &audio;
    ctx.headless = replay ? replay->headless : true;
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<ReplayFeed> feed;
    if (replay) {
        feed = std::make_unique<ReplayFeed>(ctx, *replay);
        ctx.clock = &feed->GameClock();
    } else if (!config.record.empty()) {
        // Every reading of the clock inside a frame is the same, and each change is noted.
        ctx.clock = &frameClock;
        header.seed = seed;
        header.bot = config.bot;
        header.headless = true;
        header.offline = config.offline;
        header.noConsent = config.noConsent;
        recorder = std::make_unique<Recorder>(ctx, frameClock, std::move(header));
    }
    AddProgressFigures(ctx);
    StartAppServices(ctx, config, dataDir, !(replay ? replay->noConsent : config.noConsent));

    std::string error;
    GameSceneOptions options;
    options.sounds = false;  // nothing is heard: the recording device only notes the keys
    if (replay && !replay->headless) {
        // The game as the window built it: its tune and its opening card.
        options.music = true;
        options.splash = true;
    }
    if (!BootGame(ctx, config.contentDir, options, error)) {
        ctx.log.Error(error);
        std::cout << Summary(ctx, 0, 0, 0).dump() << std::endl;
        return 1;
    }
    if (replay) {
        // The card a window showed at the start, when its folder could not be written.
        if (!replay->saveProblem.empty()) ShowSaveProblem(ctx, dataDir, replay->saveProblem);
        // The bot's presses are in the recording; only its node stood in the scene.
        if (replay->bot) ctx.GetScene().CreateNode("Bot");
    } else if (config.bot) {
        ctx.GetScene().CreateNode("Bot")->AddComponent<Bot>();
    }
    const float dt = 1.0f / 60.0f;
    // The command line checks the range; a bad value here still never becomes a frame count.
    const double seconds =
        std::isfinite(config.seconds) ? std::clamp(config.seconds, 0.0, kMaxRunSeconds) : 0;
    const int64_t frames = replay ? replay->frames : static_cast<int64_t>(seconds * 60.0 + 0.5);
    std::string broken;
    int64_t played = 0;
    // About three thousand points over the run, one a minute at most.
    ChartRecorder chart(std::max(60.0, seconds / 3000));
    TraceRecorder trace;
    for (; played < frames && !ctx.quitRequested && !QuitSignals::Received(); ++played) {
        clock.Advance(dt);
        if (feed) feed->BeforeFrame();
        RunFrame(ctx, dt, nullptr);
        if (!config.chart.empty()) chart.Tick(ctx, (played + 1) / 60.0);
        if (!config.trace.empty()) trace.Tick(ctx, (played + 1) / 60.0);
        // Once a simulated second, everything that must hold is looked at; the first fault ends the run.
        if ((played + 1) % 60 == 0) {
            broken = CheckInvariants(ctx);
            if (!broken.empty()) {
                ++played;
                break;
            }
        }
    }
    if (broken.empty()) {
        ctx.onQuit.Raise();
        guarded.Persist();
        prefs.Save();
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    nlohmann::json summary = Summary(ctx, played / 60.0, ctx.time.frameCount, wall);
    if (!broken.empty()) {
        const std::string where = "at " + std::to_string(played / 60) + " s of play";
        std::fprintf(stderr, "Invariant broken %s: %s\n", where.c_str(), broken.c_str());
        summary["invariant"] = broken + " (" + where + ")";
    }
    if (!config.chart.empty()) {
        std::string why;
        const double days = played / 60.0 / 86400;
        const std::string title =
            days >= 1 ? Format("Lairkeep: {0:.1f} days of play, seed {1}", days, seed)
                      : Format("Lairkeep: {0:.1f} hours of play, seed {1}", played / 60.0 / 3600, seed);
        if (DrawProgressChart(chart.Samples(), title, config.chart, why))
            summary["chart"] = config.chart;
        else
            std::fprintf(stderr, "No chart: %s\n", why.c_str());
    }
    if (!config.trace.empty()) {
        std::string why;
        if (trace.Write(config.trace, why)) {
            summary["trace"] = config.trace;
            summary["traceRows"] = trace.Rows().size();
        } else {
            ctx.log.Error("No trace: " + why);
            summary["errors"] = ctx.log.ErrorCount();
        }
    }
    if (recorder) {
        if (recorder->Write(config.record, ctx.time.frameCount, summary.dump(), why))
            std::fprintf(stderr, "Recorded %lld frames to %s\n", static_cast<long long>(ctx.time.frameCount),
                         config.record.c_str());
        else
            std::fprintf(stderr, "No recording: %s\n", why.c_str());
    }
    std::cout << summary.dump() << std::endl;
    if (feed && !ReportReplay(*feed, *replay, ctx)) return 4;
    if (!broken.empty()) return 3;
    if (QuitSignals::Received()) return QuitSignals::ExitCode();
    return ctx.log.ErrorCount() == 0 ? 0 : 1;
}

int RunChartFromTrace(const RunConfig& config) {
    std::vector<ChartSample> samples;
    std::string why;
    if (!ReadTrace(config.chartFrom, samples, why)) {
        std::fprintf(stderr, "No chart: %s\n", why.c_str());
        return 1;
    }
    const double days = samples.empty() ? 0 : samples.back().seconds / 86400;
    const std::string title = Format("Lairkeep: {0:.0f} days of play", days);
    if (!DrawProgressChart(samples, title, config.chart, why)) {
        std::fprintf(stderr, "No chart: %s\n", why.c_str());
        return 1;
    }
    std::printf("%s\n", config.chart.c_str());
    return 0;
}

}  // namespace lk
