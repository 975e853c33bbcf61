/*
 * Checks how the command line sets up the story editor, then runs the editor once and looks at the
 * picture it writes. The parsing tests cover the default sizes and the options the editor refuses.
 * The last test fills a RunConfig by hand and calls RunEditor directly, so it does not depend on
 * the parser; its files live in a temporary folder of its own.
 */
#include "app/CommandLine.h"
#include "app/Runner.h"
#include "story/editor/EditorFiles.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace lk {
namespace {

int Parse(std::vector<std::string> args, RunConfig& config, std::string& message) {
    args.insert(args.begin(), "lairkeep");
    std::vector<const char*> argv;
    // The pointers lead into args, so nothing may be added to it after this loop.
    for (auto& a : args) argv.push_back(a.c_str());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), config, message);
}

TEST(EditorCommandLine, TakesTheEditorAndItsFolders) {
    RunConfig config;
    std::string message;
    ASSERT_EQ(Parse({"--editor", "--stories-dir", "my stories", "--data-dir", "d"}, config, message),
              kRunGame)
        << message;
    EXPECT_TRUE(config.editor);
    EXPECT_EQ(config.storiesDir, "my stories");
    EXPECT_EQ(config.windowWidth, 1600);  // landscape
    EXPECT_EQ(config.windowHeight, 900);
    RunConfig sized;
    ASSERT_EQ(Parse({"--editor", "--window", "1280x720"}, sized, message), kRunGame) << message;
    EXPECT_EQ(sized.windowWidth, 1280);
    RunConfig shot;
    // Without --window a screenshot is 1920 by 1080, not the 1600 by 900 of the editor's window.
    ASSERT_EQ(Parse({"--editor", "--screenshot", "e.png", "--seconds", "2"}, shot, message), kRunGame)
        << message;
    EXPECT_EQ(shot.shotWidth, 1920);
    EXPECT_EQ(shot.shotHeight, 1080);
}

TEST(EditorCommandLine, RefusesWhatTheEditorDoesNotTake) {
    // --seconds is refused here for want of --screenshot; the test above shows the two accepted
    // together.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--stories-dir", "x"}, "--stories-dir belongs to the --editor"},
        {{"--editor", "--stories-dir", ""}, "wants a folder"},
        {{"--editor", "--headless"}, "two different runs"},
        {{"--editor", "--bot", "--screenshot", "a.png"}, "belongs to the game"},
        {{"--editor", "--seconds", "3"}, "--seconds belongs to an --editor run with --screenshot"},
    };
    for (const auto& [args, says] : cases) {
        RunConfig config;
        std::string message;
        EXPECT_EQ(Parse(args, config, message), kUsageError) << args[0];
        EXPECT_NE(message.find(says), std::string::npos) << message;
    }
}

TEST(EditorRun, AScreenshotDrawsTheEditorOnItsAutosave) {
    // The process id keeps apart test runs that go on at the same time.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("lk-editor-run-" + std::to_string(::getpid()));
    // Process ids come round again, and copy_file throws if its target exists, so a folder left by
    // a failed run has to go first.
    std::filesystem::remove_all(dir);
    // copy_file makes no folders, so the autosave's folder must be there before the copy.
    std::filesystem::create_directories(EditorAutosaveFolder(dir.string()));
    std::filesystem::copy_file(
        std::filesystem::path(LAIRKEEP_CONTENT_DIR) / "stories" / "the_whispering_well.json",
        EditorAutosavePath(dir.string()));
    RunConfig config;
    config.editor = true;
    config.dataDir = dir.string();
    config.contentDir = LAIRKEEP_CONTENT_DIR;
    config.screenshot = (dir / "editor.png").string();
    config.seconds = 0.5;
    config.shotWidth = 960;
    config.shotHeight = 540;
    ASSERT_EQ(RunEditor(config), 0);
    SDL_Surface* png = IMG_Load(config.screenshot.c_str());
    // IMG_Load gives null on failure, and the next lines read through the pointer.
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 960);
    EXPECT_EQ(png->h, 540);
    SDL_FreeSurface(png);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace lk
