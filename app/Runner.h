#pragma once
#include "engine/platform/FolderLock.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lk {

class GameContext;
struct Recording;

// The longest run the command line accepts: a year of game time.
constexpr double kMaxRunSeconds = 365.0 * 24 * 3600;

struct RunConfig {
    uint64_t seed = 0;  // 0: from the clock
    std::string dataDir;
    std::string contentDir;
    double seconds = 0;
    double away = 0;    // the clock reads this many seconds later at start, as if the player had been away
    std::string clock;  // headless: the game clock starts at this date-time ("2027:1:5:10:0:0"), not now
    bool headless = false;
    bool bot = false;
    std::string screenshot;
    std::string chart;      // headless: draw the run's progression chart to this PNG
    std::string trace;      // headless: one CSV row per simulated hour of the run
    std::string chartFrom;  // --chart-from: draw --chart from this trace, no game run
    int windowWidth = 540, windowHeight = 960;
    int shotWidth = 1080, shotHeight = 1920;  // --screenshot: the PNG's size (--window sets it)
    std::vector<std::string> checkStory;      // --check-story: story files to check, no game run
    bool editor = false;                      // --editor: the story editor instead of the game
    std::string storiesDir;                   // --stories-dir: where the editor saves named stories
    std::string remoteConfig;                 // --remote-config: the remote values file
    bool noConsent = false;                   // --no-consent: headless runs leave the terms unanswered
    bool offline = false;                     // --offline: the device reports no network connection
    std::string renderer;       // --renderer: "gpu" or "software"; empty: the setting, else chosen
    bool frameStats = false;    // --frame-stats: the window prints its frame figures
    std::string exportSave;     // --export-save: write the save of the data folder as a code to this file
    std::string importSave;     // --import-save: replace the data folder's game with the code in this file
    std::string record;         // --record: write a recording of the run to this file
    std::string replay;         // --replay: play this recording back
    bool replayWindow = false;  // --replay with --window: in a window instead of headless
};

// Figures that systems add to the headless summary line ("merges", "gold", ...).
struct SummaryFigures {
    std::vector<std::function<void(nlohmann::json&)>> contributors;
};

// Plays config.seconds of game time at 60 steps a second without a window, as fast as the
// machine allows, and prints one JSON summary as the last line. Returns the exit code.
// With `replay`, the recorded run is played again in a fresh folder, from its recorded inputs.
int RunHeadless(const RunConfig& config, const Recording* replay = nullptr);
// Plays config.seconds offscreen, draws one frame and writes a PNG.
int RunScreenshot(const RunConfig& config);
// Draws config.chart from the trace config.chartFrom (a whole balance run of several sittings).
int RunChartFromTrace(const RunConfig& config);
// The game in a window until the player closes it.
int RunWindow(const RunConfig& config, const Recording* replay = nullptr);
// --export-save and --import-save: the data folder's save as a code, and a code into it.
int RunExportSave(const RunConfig& config);
int RunImportSave(const RunConfig& config);
// The story editor in a window of its own until it is closed (autosaving then), or, with
// config.screenshot, its screen after config.seconds drawn offscreen.
int RunEditor(const RunConfig& config);

// The framework services of a run (consent, remote values, analytics) and the summary's
// "analyticsEvents"; before BootGame. A headless run accepts the terms unless told otherwise.
void StartAppServices(GameContext& ctx, const RunConfig& config, const std::string& dataDir,
                      bool acceptTerms);

nlohmann::json Summary(GameContext& ctx, double seconds, int64_t frames, double wall);
// The progress figures of the summary (upgrade levels, gold paid for time away), for every run
// whose summary a replay compares.
void AddProgressFigures(GameContext& ctx);

// The data folder of a headless or offscreen run, held for it alone: the folder given, or a fresh
// temporary one that goes with the run, after everything that writes there is gone (declare it
// before them).
class RunFolder {
  public:
    RunFolder() = default;
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
    // False, with the reason printed, when there is no folder to run in or another game holds it.
    bool Open(const std::string& given);
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
    bool temporary_ = false;
    FolderLock lock_;  // one game at a time on a folder, taken before anything reads it
};

}  // namespace lk
