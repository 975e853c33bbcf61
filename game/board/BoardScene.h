#pragma once
#include "game/board/CatalogueData.h"

#include <vector>

namespace lk {

class GameContext;
class Node;
class GameManager;

struct BoardSceneRefs {
    Node* canvas = nullptr;
    Node* managers = nullptr;
    Node* board = nullptr;
    Node* attackRow = nullptr;
    Node* screens = nullptr;
    Node* battle = nullptr;
};

// The catalogue's worlds with their figures built from each entry's look and level.
std::vector<struct World> MakeWorlds(GameContext& ctx, const CatalogueData& data);

// Turns the tiles of the game scene into working slots and adds the board controller, its view
// (on the board node) with the spawn timer ring, the effects and the hint hand, the drag layer
// and the toast.
GameManager* BuildBoard(GameContext& ctx, const BoardSceneRefs& refs, const CatalogueData& catalogue);

}  // namespace lk
