#pragma once

namespace lk {

class GameContext;

// Merges counted towards the next offer of the infection game.
struct InfectionCounter {
    int merges = 0;
    static void CountMerge(GameContext& ctx);
    static int Merges(GameContext& ctx);
};

}  // namespace lk
