#pragma once
#include "game/economy/EconomyData.h"

namespace lk {

class GameContext;
class Node;

// Adds the currency controller, the statistics and the achievements under managers, the
// achievements card under screens, wires the top bar's counters and the bottom bar's
// "achievements" button with its badge. Any of the nodes but managers may be null.
void BuildEconomy(GameContext& ctx, const EconomyContent& content, Node* managers, Node* screens,
                  Node* bottomBar, Node* topBar);

// A new game's balances, statistics and tiers. Runs at the end of BuildEconomy until the save
// file loads the managers itself.
void StartNewGameEconomy(GameContext& ctx);

}  // namespace lk
