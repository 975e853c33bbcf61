#pragma once
#include <functional>

namespace lk {

class GameContext;
class UIScreen;

// The card that asks whether to leave the game, over the board: Yes runs quit (the game's own
// save-and-quit path), No and the back key close it. Built on first use and kept; opening it
// again while it is up does nothing. Null when the scene has no screens.
UIScreen* AskToQuit(GameContext& ctx, std::function<void()> quit);

}  // namespace lk
