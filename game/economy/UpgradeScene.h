#pragma once
#include "game/economy/UpgradeData.h"

namespace lk {

class GameContext;
class Node;
class GameManager;
class UpgradeManager;

// Adds the upgrade manager under managers, the upgrades card under screens, the badge and hint on
// the bottom bar's "upgrades" button, and binds the game controller's Upgrade to both events.
// Any node but managers may be null.
UpgradeManager* BuildUpgrades(GameContext& ctx, const UpgradeContent& content, Node* managers, Node* screens,
                              Node* bottomBar, GameManager* gm);

}  // namespace lk
