#pragma once
#include "game/economy/BoostData.h"

#include <string>

namespace lk {

class BoostManager;
class GameContext;
class Node;

// Reads boosts.json from the content folder, or an already parsed one, checking the receivers
// against the game's bindings.
bool LoadBoostContent(const std::string& contentDir, BoostContent& out, std::string& error);
bool ReadBoostContent(const nlohmann::json& root, BoostContent& out, std::string& error);

// Where the boosts go in the scene. managers is needed; without the others the manager still
// runs, just with less to show.
struct BoostSceneRefs {
    Node* canvas = nullptr;  // the flying button and the running indicator, under the screens
    Node* managers = nullptr;
    Node* screens = nullptr;    // the boost card
    Node* bottomBar = nullptr;  // its "boosts" button opens the offer and gets a badge
    Node* battle = nullptr;     // the flying button sits at its left side
    Node* topBar = nullptr;     // the top bar, which the running indicator keeps clear of
};

BoostManager* BuildBoosts(GameContext& ctx, const BoostSceneRefs& refs, const BoostContent& content);

}  // namespace lk
