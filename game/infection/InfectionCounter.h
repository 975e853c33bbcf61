#pragma once
#include "engine/core/Event.h"

namespace lk {

class GameContext;

// Merges counted towards the next offer of the infection game. The board counts every merge
// that is not silent; the infection game listens to OnMerge.
struct InfectionCounter {
    int merges = 0;
    Event<> OnMerge;
    static void CountMerge(GameContext& ctx);
    static int Merges(GameContext& ctx);
};

}  // namespace lk
