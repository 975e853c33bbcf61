#pragma once
#include "app/GameScene.h"

namespace lk {

// The game scene's options for tests of everything but the first-run tutorial: their new games
// start past it, with screens open to them and spawns running. Tutorial tests start truly fresh.
inline GameSceneOptions PastTutorial(GameSceneOptions options = {}) {
    options.tutorial = false;
    return options;
}

}  // namespace lk
