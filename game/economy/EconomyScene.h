#pragma once
#include "game/economy/Achievement.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace lk {

class GameContext;
class Node;

// The economy's scene data: which statistics exist and the achievements on them.
struct EconomyContent {
    std::vector<std::string> statIds;
    std::vector<Achievement> achievements;
};

// Reads stats.json and achievements.json from the content folder. False with a message naming
// the file and the field when anything is missing or wrong.
bool LoadEconomyContent(const std::string& contentDir, EconomyContent& out, std::string& error);
// The same from already parsed files (tests feed it broken ones).
bool ReadEconomyContent(const nlohmann::json& stats, const nlohmann::json& achievements, EconomyContent& out,
                        std::string& error);

// Adds the currency controller, the statistics and the achievements under managers, the
// achievements card under screens, wires the top bar's counters and the bottom bar's
// "achievements" button with its badge. Any of the nodes but managers may be null.
void BuildEconomy(GameContext& ctx, const EconomyContent& content, Node* managers, Node* screens,
                  Node* bottomBar, Node* topBar);

// A new game's balances, statistics and tiers. Runs at the end of BuildEconomy until the save
// file loads the managers itself.
void StartNewGameEconomy(GameContext& ctx);

}  // namespace lk
