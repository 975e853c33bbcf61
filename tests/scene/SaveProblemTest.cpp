/*
 * Checks the two halves of telling a player that the game cannot save: the probe that says whether
 * a data folder takes files, and the card that passes the reason on. The probe is called on real
 * paths on disk and answers with an empty string when all is well. The card is opened directly in
 * the running game, then read and pressed through its node paths.
 */
#include "app/SaveProblem.h"
#include "engine/platform/Paths.h"
#include "engine/ui/Widgets.h"
#include "presentation/UIScreen.h"
#include "tests/scene/BoardFixture.h"
#include "tests/scene/Shots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace lk {
namespace {

TEST(DataFolderProblem, SaysWhyAFolderCannotBeWritten) {
    const std::string folder = DesktopPaths::MakeTempDataFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(DataFolderProblem(folder), "");
    EXPECT_TRUE(std::filesystem::is_empty(folder));  // the probe leaves nothing behind
    const std::string file = folder + "/a-file";
    std::ofstream(file) << "x";
    // The path exists but is a regular file, so a probe that only looked for existence would not
    // pass.
    EXPECT_NE(DataFolderProblem(file), "");
    EXPECT_NE(DataFolderProblem(folder + "/missing"), "");
    EXPECT_NE(DataFolderProblem(""), "");
    // Not even the superuser may make files there.
    if (std::filesystem::is_directory("/proc/self")) {
        EXPECT_NE(DataFolderProblem("/proc/self"), "");
    }
    std::filesystem::remove_all(folder);
}

using SaveProblemCard = BoardFixture;

// The player is told on the board, in words, and plays on once they have read it.
TEST_F(SaveProblemCard, TellsThePlayerAndClosesOnPlayAnyway) {
    // The card is handed its folder and reason as plain text, so no failing disk is needed to show
    // it.
    UIScreen* screen =
        ShowSaveProblem(d.Ctx(), "/home/player/.local/share/lairkeep", "Read-only file system");
    ASSERT_NE(screen, nullptr);
    d.Step(40);
    EXPECT_TRUE(screen->IsOpen());
    Node* why = d.Find("Canvas/Screens/SaveProblem/Card/Body/Why");
    ASSERT_NE(why, nullptr);
    // Both pieces are looked for inside the text, which leaves the wording around them free to
    // change.
    const std::string& text = why->GetComponent<Text>()->text;
    EXPECT_NE(text.find("/home/player/.local/share/lairkeep"), std::string::npos);
    EXPECT_NE(text.find("Read-only file system"), std::string::npos);
    SceneShot(d.Ctx(), "save-problem");
    ASSERT_TRUE(d.Click("Canvas/Screens/SaveProblem/Card/Body/PlayAnyway"));
    d.Step(40);
    EXPECT_FALSE(screen->IsOpen());
}

}  // namespace
}  // namespace lk
