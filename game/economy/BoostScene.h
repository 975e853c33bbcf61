#pragma once
#include <functional>
#include "game/economy/BoostTemplate.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace lk {

class BoostManager;
class GameContext;
class Node;

// The five boost templates of the content, in type order.
struct BoostContent {
    std::vector<BoostTemplate> templates;
};

// Reads boosts.json from the content folder. False with a message naming the file and the field
// when anything is missing or wrong, a receiver included that the game does not know.
bool LoadBoostContent(const std::string& contentDir, BoostContent& out, std::string& error);
bool ReadBoostContent(const nlohmann::json& root, BoostContent& out, std::string& error);
// The same, with the receivers that content may name given by the caller (the game's registry
// above; a reader alone, as the fuzz build is, brings its own).
using ReceiverCheck = std::function<bool(const std::string&)>;
bool ReadBoostContent(const nlohmann::json& root, BoostContent& out, std::string& error,
                      const ReceiverCheck& knownReceiver);

// Where the boosts go in the scene. managers is needed; without the others the manager still
// runs, just with less to show.
struct BoostSceneRefs {
    Node* canvas = nullptr;  // the flying button and the running indicator, under the screens
    Node* managers = nullptr;
    Node* screens = nullptr;    // the boost card
    Node* bottomBar = nullptr;  // its "boosts" button opens the offer and gets a badge
    Node* battle = nullptr;     // the flying button sits at its left side
    Node* topBar = nullptr;     // the running indicator sits just under it
};

BoostManager* BuildBoosts(GameContext& ctx, const BoostSceneRefs& refs, const BoostContent& content);

}  // namespace lk
