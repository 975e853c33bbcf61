/*
 * Turns the command line into one config, runs the first mode that config asks for and hands that
 * mode's result back as the exit code.
 */
#include "app/CommandLine.h"
#include "app/Content.h"
#include "app/Replay.h"
#include "app/Runner.h"
#include "story/StoryCheck.h"

#include <cstdio>

int main(int argc, char** argv) {
    lk::RunConfig config;
    std::string message;
    const int code = lk::ParseCommandLine(argc, argv, config, message);
    // Any other value ends the program here as its exit code: 0 prints the message to stdout, the
    // rest to stderr.
    if (code != lk::kRunGame) {
        std::fprintf(code == 0 ? stdout : stderr, "%s\n", message.c_str());
        return code;
    }
    if (!config.checkStory.empty()) return lk::RunCheckStory(config.checkStory);
    if (!config.chartFrom.empty()) return lk::RunChartFromTrace(config);
    // A folder already set in the config is kept; the two modes above return before this search.
    if (config.contentDir.empty()) config.contentDir = lk::FindContentDir("", argv[0]);
    // Order is priority from here on: with both replay and headless set, the replay runs.
    if (!config.exportSave.empty()) return lk::RunExportSave(config);
    if (!config.importSave.empty()) return lk::RunImportSave(config);
    if (!config.replay.empty()) return lk::RunReplay(config);
    if (config.editor) return lk::RunEditor(config);
    if (config.headless) return lk::RunHeadless(config);
    if (!config.screenshot.empty()) return lk::RunScreenshot(config);
    return lk::RunWindow(config);
}
