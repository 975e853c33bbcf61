#pragma once
#include <nlohmann/json.hpp>

#include <functional>

namespace lk {

class GameContext;

// What the page of the browser build calls into while the game runs (page/index.html).
struct WebHooks {
    std::function<void(bool hidden)> pause;  // the page was hidden, or shown again
    std::function<void()> back;              // the page's back arrow, the phone's back key
    std::function<nlohmann::json()> state;   // what the page's tests read of the game
};

// Hands `frame` to the browser, which calls it before each repaint, and returns to the browser
// without unwinding the caller: its locals live on for the frames. `frame` returns false when the
// game has ended; the page is then told so. Only in the browser build.
void RunInBrowser(std::function<bool()> frame, WebHooks hooks);

// The game as the browser test reads it: the run's summary, the screen's letterbox, the board's
// merge slots (level, -1 when empty, the tile's state, whether it is being dragged, whether a
// touch there would reach it, and where on the canvas) and the buttons that can be pressed
// now (their text and place), so a test can find what to touch.
nlohmann::json WebTestState(GameContext& ctx, const nlohmann::json& summary);

}  // namespace lk
