#pragma once
#include <set>

namespace lk {

class GameContext;

// Stages of the first-run tutorial that the board reports as done.
struct TutorialHooks {
    std::set<int> completed;
    static void CompleteStage(GameContext& ctx, int stage);
    static bool IsComplete(GameContext& ctx, int stage);
};

}  // namespace lk
