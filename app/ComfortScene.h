#pragma once

namespace lk {

class GameContext;
struct GameSceneRefs;

// The player's own settings and their card behind the options card's button, with their ties
// to the game (the number notation, the counters), and keyboard play of every screen.
void BuildPlayerComforts(GameContext& ctx, const GameSceneRefs& refs);

}  // namespace lk
