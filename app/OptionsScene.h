#pragma once

namespace lk {

class Button;
class GameContext;
struct GameSceneRefs;

// The options card behind the top bar's button, the rating prompt, and their ties to the rest
// of the game (the codes popup, analytics, remote values, the save file, new monsters).
void BuildOptionsAndFeedback(GameContext& ctx, const GameSceneRefs& refs, Button* optionsButton);
// The opening card with a monster of the catalogue on it; the welcome-back report waits for it.
void BuildSplashCard(GameContext& ctx, const GameSceneRefs& refs);

}  // namespace lk
