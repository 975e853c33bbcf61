/*
 * Turns the argument list into a filled RunConfig, or into a message and an exit code. CLI11
 * splits the arguments and counts them, while numbers, sizes and dates arrive as plain text and
 * are judged here, so that a refusal can quote what was typed. Single values are checked first,
 * then the rules on which options go together. Runs that allow few companions (a chart from a
 * trace, save codes, replays, story checks, the editor) return early, so the last rules only see
 * the ordinary headless, screenshot and window runs. Moving a block can therefore change which
 * combinations are accepted.
 */
#include "app/CommandLine.h"

#include "engine/core/Parse.h"
#include "engine/platform/Clock.h"
#include "engine/platform/DateTime.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <tuple>
#include <vector>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace lk {

namespace {

// Ten years of 365 days, 315360000 seconds; leap days are not counted.
constexpr double kMaxAwaySeconds = 10 * 365.0 * 24 * 3600;
// Both bounds are themselves accepted, and they hold for each side of the window and of the
// screenshot, since one option sets both sizes.
constexpr int kMinWindow = 100, kMaxWindow = 10000;

// The whole text is one finite decimal number.
bool ReadNumber(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    // Parsing stops at the first character that is no part of a number, so for "12abc" p stays
    // short of end and the text is refused.
    auto [p, ec] = FloatFromChars(text.data(), end, out);
    // The finite test matters to the callers' range checks: a NaN compares false with both bounds
    // and would pass as a number within them.
    return ec == std::errc() && p == end && !text.empty() && std::isfinite(out);
}

// The whole text is a plain unsigned decimal integer that fits 64 bits (no sign, no spaces).
bool ReadUnsigned(const std::string& text, uint64_t& out) {
    // Asking for a digit first turns away an empty text, "+5", "-5" and " 5" before from_chars
    // sees them.
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    // 18446744073709551615 is the largest value that passes; one more comes back as out of range.
    // After "12x", `out` already holds 12 although the result is false, so callers must not use it
    // then.
    return ec == std::errc() && p == end;
}

// Accepts 0 to 1000000. The cap is tested on the 64-bit value, so the cast to int cannot overflow,
// and `out` is left alone on failure.
bool ReadInt(const std::string& text, int& out) {
    uint64_t v = 0;
    if (!ReadUnsigned(text, v) || v > 1000000) return false;
    out = static_cast<int>(v);
    return true;
}

// "540x960": two whole numbers and an x between them, nothing else.
bool ReadSize(const std::string& text, int& w, int& h) {
    // Splits at the first x: "540x960" gives "540" and "960", while "540x960x2" leaves "960x2",
    // which ReadInt refuses, as it does the empty half of "x960". A bad height can leave `w`
    // already set.
    const size_t x = text.find('x');
    return x != std::string::npos && ReadInt(text.substr(0, x), w) && ReadInt(text.substr(x + 1), h);
}

// Printed under the option list by --help. It tells users which options go together, so a change
// to the checks in ParseCommandLine needs the same change here.
constexpr const char* kRules = R"(
Runs:
  (no run option)   the game in a window, saved in your data folder or --data-dir
  --headless        plays --seconds of game time without a window, then prints a JSON summary;
                    without --data-dir it plays in a temporary folder and keeps nothing
  --screenshot FILE plays --seconds offscreen (on the save in --data-dir, if given), then draws
                    one frame of --window's size (default 1080x1920) into FILE
  --editor          the story editor in a landscape window (default 1600x900, --window applies);
                    named stories go to --stories-dir (default the content's stories folder),
                    its autosave to Story/Stories/autosave.auto in your data folder or --data-dir;
                    with --screenshot, --seconds of the editor drawn offscreen (default 1920x1080)
  --check-story FILE...
                    reads and checks story files, one line per problem or "FILE: ok" each;
                    exit code 0 when every story plays, 1 when one does not
  --trace FILE      headless: one CSV row per simulated hour (zone, highest monster, gold, gold
                    per second, gems, upgrades, prestige, resets, spirit levels, infection level,
                    kills and merges that hour)
  --chart-from FILE draws --chart from a trace written by --trace, with no game run
  --export-save FILE
                    writes the save of your data folder or --data-dir to FILE as a save code
  --import-save FILE
                    replaces the game in your data folder or --data-dir with the save code in
                    FILE, keeping the game it replaces beside the save as a backup
  --record FILE     headless or in the window: writes everything the run needs to be played again
                    (seed, clock, the folder's save, every input by frame) to FILE
  --replay FILE     plays a recording again in a fresh folder, headless (or with --window in a
                    window), and says whether it reached the recorded state
--export-save and --import-save go with --data-dir alone, --replay with --window and --content.
--bot, --seconds, --away and --clock belong to --headless and --screenshot runs, --chart and
--trace to --headless ones, --window to the window and --screenshot; --headless and --screenshot do not go
together; --check-story goes with no other option.
Every mistake on the command line ends the game with exit code 2 and says what was wrong.)";

}  // namespace

// Writes into `config` while it is still checking, so after any result but kRunGame the config may
// be half filled and is not to be run. Options left out keep the values the config came with,
// apart from the editor's sizes.
int ParseCommandLine(int argc, const char* const* argv, RunConfig& config, std::string& message) {
    CLI::App app{"Lairkeep: an idle merge game of monsters and hunters"};
    app.footer(kRules);
    // These are bound as text and not as numbers or paths, so that the strict readers above decide
    // what counts as valid and an untouched config field still means that the option was not
    // given.
    std::string seed, seconds, away, window, content, dataDir;
    // The returned handles are kept for their count(), which tells an option that was given from
    // one left out, even when the value equals the default, as in --seconds 0.
    auto* dataOpt =
        app.add_option("--data-dir", dataDir, "Folder for the save file and settings; must not be empty");
    auto* seedOpt = app.add_option("--seed", seed,
                                   "Seed of the game's randomness, a whole number from 1 to 2^64-1; "
                                   "left out, the seed comes from the clock");
    app.add_flag("--headless", config.headless, "Play without a window and print a JSON summary");
    auto* secondsOpt =
        app.add_option("--seconds", seconds, "Game time to play, in seconds from 0 to one year (31536000)");
    auto* botOpt = app.add_flag("--bot", config.bot, "Let a scripted player play");
    auto* awayOpt = app.add_option("--away", away,
                                   "Start as if the player had been away this many seconds, 0 to ten years");
    // The limit in the help text comes from the same Latest() call as the check further down, so
    // the two cannot drift apart.
    auto* clockOpt =
        app.add_option("--clock", config.clock,
                       "Start the game clock at this date-time, year:month:day:hour:minute:second, "
                       "no later than " +
                           TamperResistantClock::Latest().ToText());
    auto* chartOpt =
        app.add_option("--chart", config.chart,
                       "Draw a chart of zone, monster level and gold per second over the run to this PNG");
    auto* traceOpt =
        app.add_option("--trace", config.trace, "Headless: write one CSV row per simulated hour");
    auto* chartFromOpt =
        app.add_option("--chart-from", config.chartFrom, "Draw --chart from a --trace file; no game is run");
    auto* shotOpt =
        app.add_option("--screenshot", config.screenshot, "Play offscreen, then write one frame to this PNG");
    auto* windowOpt = app.add_option("--window", window,
                                     "Size WxH of the window (default 540x960) or the screenshot (default "
                                     "1080x1920), each side from 100 to 10000");
    auto* contentOpt =
        app.add_option("--content", content, "Folder of the game's content files (layout.json, ...)");
    auto* editorOpt = app.add_flag("--editor", config.editor, "Open the story editor instead of the game");
    std::string storiesDir;
    auto* storiesOpt = app.add_option("--stories-dir", storiesDir,
                                      "Folder the story editor saves named stories to and opens them from");
    // No handle is kept where no rule below names the option; the loops over get_options() still
    // find it when a run allows no company.
    app.add_option(
        "--remote-config", config.remoteConfig,
        "Remote tuning values from this JSON file (default: remote-config.json in the data folder)");
    app.add_flag("--no-consent", config.noConsent, "Headless: leave the terms of service unanswered");
    auto* offlineOpt =
        app.add_flag("--offline", config.offline, "Play as if the device had no network connection");
    // The IsMember check runs inside parse(), so a wrong renderer name comes back through the
    // ParseError branch and not through `fail`.
    app.add_option("--renderer", config.renderer,
                   "Window: draw with the graphics card (gpu) or the processor (software); default: the "
                   "setting \"renderer\", else the card when there is a real one")
        ->check(CLI::IsMember({"gpu", "software"}));
    app.add_flag("--frame-stats", config.frameStats,
                 "Window: print frame time, CPU a frame, frames drawn and skipped, triangles and the "
                 "renderer once a second");
    // Bound to a list, so one --check-story takes several file names.
    auto* checkOpt = app.add_option("--check-story", config.checkStory,
                                    "Read and check these story files, print what is wrong, run no game");
    auto* exportOpt = app.add_option("--export-save", config.exportSave,
                                     "Write the folder's save as a save code to this file");
    auto* importOpt = app.add_option("--import-save", config.importSave,
                                     "Replace the folder's game with the save code in this file");
    auto* recordOpt = app.add_option("--record", config.record,
                                     "Write a recording of the run, to be played again, to this file");
    auto* replayOpt =
        app.add_option("--replay", config.replay, "Play a recording again and check where it ends");
    try {
        // CLI11 reports a request for help by throwing, and CallForHelp is itself a kind of
        // ParseError. It has to be caught first, or --help would end with the usage error's exit
        // code instead of 0.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        message = app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        message = std::string(e.what()) + "\nRun with --help for the options.";
        return kUsageError;
    }
    // Sets the message and hands back the exit code, so that a failed check is a single return
    // statement.
    auto fail = [&message](const std::string& what) {
        message = what + "\nRun with --help for the options.";
        return kUsageError;
    };

    if (seedOpt->count()) {
        // Zero is refused because a seed of 0 in the config stands for none given: the editor's
        // runs then take 1 or the clock instead.
        if (!ReadUnsigned(seed, config.seed) || config.seed == 0)
            return fail("--seed wants a whole number from 1 to 18446744073709551615, not '" + seed +
                        "' (leave it out for a seed from the clock)");
    }
    if (secondsOpt->count()) {
        // Fractions are allowed, and both ends of the range are valid.
        if (!ReadNumber(seconds, config.seconds) || config.seconds < 0 || config.seconds > kMaxRunSeconds)
            return fail("--seconds wants a number of seconds from 0 to one year (31536000), not '" + seconds +
                        "'");
    }
    if (awayOpt->count()) {
        if (!ReadNumber(away, config.away) || config.away < 0 || config.away > kMaxAwaySeconds)
            return fail("--away wants a number of seconds from 0 to ten years, not '" + away + "'");
    }
    if (clockOpt->count()) {
        // Parsed only to be checked; the config carries the date-time on as the text that was
        // typed.
        DateTime start;
        if (!DateTime::FromText(config.clock, start) || start > TamperResistantClock::Latest())
            return fail("--clock wants a date-time like 2027:1:5:10:0:0, no later than " +
                        TamperResistantClock::Latest().ToText() + ", not '" + config.clock + "'");
    }
    if (windowOpt->count()) {
        // Read into locals, so that a refused size leaves the config's own sizes as they were.
        int w = 0, h = 0;
        if (!ReadSize(window, w, h) || w < kMinWindow || h < kMinWindow || w > kMaxWindow || h > kMaxWindow)
            return fail("--window wants a size like 540x960, each side from 100 to 10000, not '" + window +
                        "'");
        // One option fills both pairs, and the kind of run decides which is used: the window's
        // pair for a window, the shot's pair for a PNG.
        config.windowWidth = config.shotWidth = w;
        config.windowHeight = config.shotHeight = h;
    }
    if (dataOpt->count()) {
        // An empty folder name in the config means that none was given, so an explicit empty one,
        // say from an unset shell variable, would quietly lead to the default folder.
        if (dataDir.empty()) return fail("--data-dir wants a folder, not an empty name");
        config.dataDir = dataDir;
    }
    if (contentOpt->count()) {
        // With an error code, a path that cannot be examined counts as having no layout.json
        // instead of throwing out of the parser.
        std::error_code ec;
        if (content.empty() ||
            !std::filesystem::is_regular_file(std::filesystem::path(content) / "layout.json", ec))
            return fail(
                "--content wants the folder of the game's content files (with layout.json in it), not '" +
                content + "'");
        config.contentDir = content;
    }
    // An empty name in the config means no screenshot, so without this check --screenshot "" would
    // start a run of another kind. The chart and trace names below are checked in the same way.
    if (shotOpt->count() && config.screenshot.empty())
        return fail("--screenshot wants a file name for the PNG");
    if (chartOpt->count() && config.chart.empty()) return fail("--chart wants a file name for the PNG");
    if (traceOpt->count() && config.trace.empty()) return fail("--trace wants a file name for the CSV");
    // Has to come before the rules for window runs, which would refuse --chart without --headless.
    // Only these two options may be present: adding --seed 5 fails with the name --seed.
    if (chartFromOpt->count()) {
        if (config.chartFrom.empty()) return fail("--chart-from wants a trace file");
        if (!chartOpt->count()) return fail("--chart-from wants --chart, the PNG to draw");
        for (const CLI::Option* opt : app.get_options())
            if (opt != chartFromOpt && opt != chartOpt && opt->count())
                return fail(opt->get_name() + " does nothing with --chart-from, which runs no game");
        return kRunGame;
    }
    if (traceOpt->count() && !config.headless) return fail("--trace belongs to a --headless run");

    // Save codes and replays run no game of the usual kind: only their own options go with them.
    for (auto [opt, allowed, what] : {std::tuple<CLI::Option*, std::vector<CLI::Option*>, const char*>{
                                          exportOpt, {dataOpt}, "a save code"},
                                      {importOpt, {dataOpt}, "a save code"},
                                      {replayOpt, {windowOpt, contentOpt}, "a recording"}}) {
        // At most one row gets past this line, since each row that does so ends in a return.
        if (!opt->count()) continue;
        // The rows hold option handles only, so the file name is picked from the config by
        // comparing the handle.
        const std::string& file = opt == exportOpt   ? config.exportSave
                                  : opt == importOpt ? config.importSave
                                                     : config.replay;
        if (file.empty()) return fail(opt->get_name() + " wants a file for " + what);
        // Giving --export-save and --import-save together fails in the export row, where the
        // import option is not on the allowed list.
        for (const CLI::Option* other : app.get_options()) {
            if (other == opt || !other->count()) continue;
            if (std::find(allowed.begin(), allowed.end(), other) == allowed.end())
                return fail(other->get_name() + " does not go with " + opt->get_name());
        }
        // True only for a replay given with --window; a save code run sets it to false.
        config.replayWindow = opt == replayOpt && windowOpt->count() > 0;
        return kRunGame;
    }
    // This block only refuses and does not return on success: a recorded run is an ordinary one
    // and must still pass the rules below.
    if (recordOpt->count()) {
        if (config.record.empty()) return fail("--record wants a file for the recording");
        if (shotOpt->count() || config.editor)
            return fail("--record belongs to a --headless run or the window, not " +
                        std::string(config.editor ? "--editor" : "--screenshot"));
    }

    // Checking stories runs no game, so every other option would be ignored: say so.
    if (checkOpt->count()) {
        // Flags count here too, so even --check-story with --headless is refused.
        for (const CLI::Option* opt : app.get_options())
            if (opt != checkOpt && opt->count())
                return fail(opt->get_name() + " does nothing with --check-story, which runs no game");
        for (const std::string& file : config.checkStory)
            if (file.empty()) return fail("--check-story wants story files, not an empty name");
        return kRunGame;
    }

    if (storiesOpt->count()) {
        // Without the option storiesDir stays empty, which the editor reads as the content's own
        // stories folder.
        if (!editorOpt->count()) return fail("--stories-dir belongs to the --editor run");
        if (storiesDir.empty()) return fail("--stories-dir wants a folder, not an empty name");
        config.storiesDir = storiesDir;
    }
    const bool shot = shotOpt->count() > 0;
    if (config.editor) {
        if (config.headless) return fail("--editor and --headless are two different runs; give one of them");
        // These options act on a running game, which the editor does not have, so they are refused
        // by name instead of being ignored.
        for (auto* opt : {botOpt, awayOpt, clockOpt, chartOpt, offlineOpt})
            if (opt->count()) return fail(opt->get_name() + " belongs to the game, not the --editor");
        // An editor window runs until it is closed, so a length of time only makes sense for the
        // offscreen picture.
        if (!shot && secondsOpt->count())
            return fail("--seconds belongs to an --editor run with --screenshot");
        // The editor is landscape.
        if (!windowOpt->count()) {
            // Only without --window, which has already filled both pairs by now and would be
            // overwritten here.
            config.windowWidth = 1600, config.windowHeight = 900;
            config.shotWidth = 1920, config.shotHeight = 1080;
        }
        // Returns before the window rules, which would refuse the --seconds just allowed with
        // --screenshot if that option were not seen there.
        return kRunGame;
    }

    // Which options belong to which run.
    if (config.headless && shot)
        return fail("--headless and --screenshot are two different runs; give one of them");
    // Neither flag means the plain game window, which runs in real time until it is closed.
    if (!config.headless && !shot) {
        for (auto* opt : {secondsOpt, botOpt, awayOpt, clockOpt, chartOpt})
            if (opt->count())
                return fail(opt->get_name() + " belongs to a --headless or --screenshot run, not the window");
    }
    if (shot && chartOpt->count()) return fail("--chart belongs to a --headless run, not --screenshot");
    // A replay may have --window, but it has returned long before this rule.
    if (config.headless && windowOpt->count())
        return fail("--window belongs to the window or a --screenshot run; --headless draws nothing");
    return kRunGame;
}

}  // namespace lk
