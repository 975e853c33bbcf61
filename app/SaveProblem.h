#pragma once
#include <string>

namespace lk {

class GameContext;
class UIScreen;

// Why progress could not be written to `folder`: empty when a file can be made, written and
// removed there, else what stopped it ("Permission denied", "Read-only file system", ...).
std::string DataFolderProblem(const std::string& folder);

// Tells the player, on a card over the board, that nothing they do will be kept, and why. The
// game plays on behind it. Returns the card's screen, open; null when the scene has no screens.
UIScreen* ShowSaveProblem(GameContext& ctx, const std::string& folder, const std::string& why);

}  // namespace lk
