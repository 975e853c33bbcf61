#include "app/Runner.h"

#include "app/Bot.h"
#include "app/Content.h"
#include "app/GameScene.h"
#include "app/Invariants.h"
#include "app/ProgressChart.h"
#include "app/QuitSignals.h"
#include "engine/core/Format.h"
#include "engine/audio/AudioDevice.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Device.h"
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

namespace {

// The progress figures of the summary: levels bought over the five upgrades, gold paid for time away.
void AddProgressFigures(GameContext& ctx) {
    ctx.Statics<SummaryFigures>().contributors.push_back([&ctx](nlohmann::json& j) {
        auto* upgrades = UpgradeManager::Instance(ctx);
        j["upgrades"] = upgrades ? upgrades->TotalLevels() : 0;
        j["awayGold"] = TimeSinceAwayHandler::Shared(ctx).paidThisRun;
    });
}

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

int RunHeadless(const RunConfig& config) {
    QuitSignals signals;  // a run told to stop ends through the same path as one that is done
    const auto wallStart = std::chrono::steady_clock::now();
    RunFolder folder;
    if (!folder.Open(config.dataDir)) return 2;
    const std::string& dataDir = folder.Path();
    // Built up services first, then the context they plug into, then the scene; torn down the other
    // way round, so nothing in the scene outlives what it plays, saves or reads the time through.
    JsonFilePrefs prefs(dataDir + "/prefs.json");
    // Game time drives the clock, so a minute of play is a minute on every date the game keeps.
    DateTime start = DateTime::FromSystemLocal(std::time(nullptr));
    if (!config.clock.empty()) DateTime::FromText(config.clock, start);
    FakeClock clock(start.AddSeconds(config.away));
    // As on a phone, the game reads the clock through its guard: setting it back replays nothing.
    TamperResistantClock guarded(clock, prefs);
    FakeDevice device;
    device.dataFolder = dataDir;
    device.networkReachable = !config.offline;
    RecordingAudioDevice audio;
    audio.keepAtMost = 0;  // only counted: a week of play makes a million sounds
    uint64_t seed = config.seed ? config.seed : static_cast<uint64_t>(std::time(nullptr));
    GameContext ctx(seed);
    ctx.log.AddSink(std::make_shared<StderrSink>(LogLevel::Warning));
    ctx.prefs = &prefs;
    ctx.clock = &guarded;
    ctx.device = &device;
    ctx.audio = &audio;
    ctx.headless = true;
    AddProgressFigures(ctx);
    StartAppServices(ctx, config, dataDir, !config.noConsent);

    std::string error;
    GameSceneOptions options;
    options.sounds = false;  // nothing is heard: the recording device only notes the keys
    if (!BootGame(ctx, config.contentDir, options, error)) {
        ctx.log.Error(error);
        std::cout << Summary(ctx, 0, 0, 0).dump() << std::endl;
        return 1;
    }
    if (config.bot) ctx.GetScene().CreateNode("Bot")->AddComponent<Bot>();
    const float dt = 1.0f / 60.0f;
    // The command line checks the range; a bad value here still never becomes a frame count.
    const double seconds =
        std::isfinite(config.seconds) ? std::clamp(config.seconds, 0.0, kMaxRunSeconds) : 0;
    const int64_t frames = static_cast<int64_t>(seconds * 60.0 + 0.5);
    std::string broken;
    int64_t played = 0;
    // About three thousand points over the run, one a minute at most.
    ChartRecorder chart(std::max(60.0, seconds / 3000));
    TraceRecorder trace;
    for (; played < frames && !ctx.quitRequested && !QuitSignals::Received(); ++played) {
        clock.Advance(dt);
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
    std::cout << summary.dump() << std::endl;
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
