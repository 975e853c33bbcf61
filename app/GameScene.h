#pragma once
#include "game/LayoutData.h"

#include <string>

namespace lk {

class GameContext;
class Node;

// The named places of the game scene that later systems hang their pieces on.
struct GameSceneRefs {
    Node* canvas = nullptr;
    Node* battle = nullptr;
    Node* board = nullptr;
    Node* attackRow = nullptr;
    Node* topBar = nullptr;
    Node* bottomBar = nullptr;
    Node* screens = nullptr;
    Node* managers = nullptr;
};

struct GameSceneOptions {
    bool music = false;  // generate and start the music loop
    bool sounds = true;  // synthesise the sound effects; without, the same keys play silent clips
    // A new game begins with the first-run tutorial; tests of everything else start past it.
    bool tutorial = true;
    // Open on the splash card (window runs).
    bool splash = false;
};

// Builds the whole game scene from content: backdrop, bars, slots, screens and managers.
GameSceneRefs BuildGameScene(GameContext& ctx, const LayoutData& layout, const GameSceneOptions& options);

// Framework start-up, then the game scene loaded through the scene loader. False with a
// message naming the file and field when content is bad.
bool BootGame(GameContext& ctx, const std::string& contentDir, const GameSceneOptions& options,
              std::string& error);

}  // namespace lk
