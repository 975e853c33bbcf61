#pragma once
#include "game/economy/Achievement.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace lk {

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

}  // namespace lk
