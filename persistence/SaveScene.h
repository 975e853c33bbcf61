#pragma once

namespace lk {

class GameContext;
class Node;
class SaveManager;

// Adds the save manager under managers. Build it before the managers it loads, so that their
// scene builders leave the new game to it, and call its Load() once the whole scene stands.
SaveManager* BuildSaveManager(GameContext& ctx, Node* managers);

}  // namespace lk
