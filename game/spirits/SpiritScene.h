#pragma once
#include "game/spirits/SpiritData.h"

#include <string>
#include <vector>

namespace lk {

class ForestSpiritManager;
class GameContext;
class Node;
struct SpiritLooks;

// Reads spirits.json from the content folder, checking the receivers against the game's bindings
// and every spirit's look against the looks already read.
bool LoadSpiritContent(const std::string& contentDir, const SpiritLooks& looks, SpiritContent& out,
                       std::string& error);
bool ReadSpiritContent(const nlohmann::json& root, const SpiritLooks& looks, SpiritContent& out,
                       std::string& error);

struct SpiritSceneRefs {
    Node* managers = nullptr;
    Node* canvas = nullptr;          // the figures float over the fight, under the bars and screens
    Node* bottomBar = nullptr;       // its "spirits" button gets the badge
    Node* screens = nullptr;         // the figures stay under the screens
    std::vector<Vec2> activePlaces;  // canvas points where equipped spirits hover, one a slot
    // What slides away when the spirit screen comes in (the board and the attack row).
    std::vector<Node*> boardPanels;
};

ForestSpiritManager* BuildSpirits(GameContext& ctx, const SpiritSceneRefs& refs,
                                  const SpiritContent& content);

}  // namespace lk
