#include "app/Content.h"
#include "app/Runner.h"
#include "engine/platform/DateTime.h"

#include <CLI/CLI.hpp>

#include <cstdio>

int main(int argc, char** argv) {
    lk::RunConfig config;
    CLI::App app{"Lairkeep: an idle merge game of monsters and hunters"};
    std::string window;
    std::string content;
    app.add_option("--data-dir", config.dataDir, "Folder for the save file and settings");
    app.add_option("--seed", config.seed, "Seed of the game's randomness");
    app.add_flag("--headless", config.headless, "Play without a window and print a JSON summary");
    app.add_option("--seconds", config.seconds, "Game time to play headless or before a screenshot");
    app.add_flag("--bot", config.bot, "Let a scripted player play (headless)");
    app.add_option("--away", config.away,
                   "Start as if the player had been away this many seconds (headless)");
    app.add_option("--clock", config.clock,
                   "Headless: start the game clock at this date-time, year:month:day:hour:minute:second");
    app.add_option(
        "--chart", config.chart,
        "Headless: draw a chart of zone, monster level and gold per second over the run to this PNG");
    app.add_option("--screenshot", config.screenshot, "Play offscreen, then write one frame to this PNG");
    app.add_option("--window", window, "Window size, WxH (default 540x960)");
    app.add_option("--content", content, "Folder of the game's content files");
    CLI11_PARSE(app, argc, argv);

    if (!window.empty()) {
        int w = 0, h = 0;
        if (std::sscanf(window.c_str(), "%dx%d", &w, &h) != 2 || w < 100 || h < 100 || w > 10000 ||
            h > 10000) {
            std::fprintf(stderr, "--window wants a size like 540x960, not '%s'\n", window.c_str());
            return 2;
        }
        config.windowWidth = w;
        config.windowHeight = h;
    }
    if (config.seconds < 0 || config.seconds > 365.0 * 24 * 3600) {
        std::fprintf(stderr, "--seconds must be between 0 and one year\n");
        return 2;
    }
    if (!(config.away >= 0) || config.away > 10 * 365.0 * 24 * 3600) {
        std::fprintf(stderr, "--away must be between 0 and ten years of seconds\n");
        return 2;
    }
    if (lk::DateTime start; !config.clock.empty() && !lk::DateTime::FromText(config.clock, start)) {
        std::fprintf(stderr, "--clock wants a date-time like 2027:1:5:10:0:0, not '%s'\n",
                     config.clock.c_str());
        return 2;
    }
    config.contentDir = lk::FindContentDir(content, argv[0]);
    if (config.headless) return lk::RunHeadless(config);
    if (!config.screenshot.empty()) return lk::RunScreenshot(config);
    return lk::RunWindow(config);
}
