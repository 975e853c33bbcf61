/*
 * Tests whether a data folder can take files by writing a small one there, and builds the card
 * that warns the player when it cannot. The two functions share no state: the card takes its
 * reason as plain text, so a replay can show a recorded problem without testing the folder again.
 */
#include "app/SaveProblem.h"

#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "presentation/Palette.h"
#include "presentation/UIScreen.h"
#include "presentation/UiKit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace lk {

std::string DataFolderProblem(const std::string& folder) {
    std::error_code ec;
    if (folder.empty()) return "no folder";
    // ec separates a path that could not be looked up from one that exists but is, for example, a
    // plain file.
    if (!std::filesystem::is_directory(folder, ec)) return ec ? ec.message() : "not a folder";
    // Writing a file is the only test that answers for every reason (rights, a read-only disk,
    // a full one, a folder of another user).
    std::string probe = folder + "/.lairkeep-write-test-XXXXXX";
    // mkstemp fills in the X's in place, so probe then holds the real name that unlink needs, and
    // no existing file is touched.
    int fd = mkstemp(probe.data());
    if (fd < 0) return std::strerror(errno);
    std::string problem;
    // fsync brings out errors that a buffered write can hide. The reason is copied before close
    // and unlink can change errno.
    if (write(fd, "ok", 2) != 2 || fsync(fd) != 0) problem = std::strerror(errno);
    close(fd);
    unlink(probe.c_str());
    return problem;
}

UIScreen* ShowSaveProblem(GameContext& ctx, const std::string& folder, const std::string& why) {
    Node* screens = nullptr;
    for (auto& root : ctx.GetScene().Root().Children())
        if (root->name == "Canvas") screens = root->Find("Screens");
    if (!screens) return nullptr;
    ui::CardScreen card = ui::Card(screens, "SaveProblem", "Not saved", {900, 1060});
    ui::Label(card.body, "Headline", {0, -330}, {780, 90}, "Progress cannot be saved", 52, palette::RedDark);
    Text* reason = ui::Label(card.body, "Why", {0, -120}, {780, 300},
                             "The game cannot write to its folder\n" + folder + "\n(" + why + ")", 38,
                             palette::Ink, false);
    reason->minFontSize = 24;  // a long folder name still fits
    ui::Label(card.body, "Advice", {0, 130}, {780, 170},
              "You can play, but everything is lost when the game closes.", 38, palette::Ink, false);
    UIScreen* screen = card.screen;
    ui::PillButton(card.body, "PlayAnyway", {0, 340}, {420, 120}, "Play anyway", palette::Green,
                   [screen] { screen->Close(); });
    screen->Open();
    return screen;
}

}  // namespace lk
