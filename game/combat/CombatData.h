#pragma once
#include "game/combat/ZoneManager.h"
#include "presentation/BackgroundManager.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace lk {

// The zones of zones.json: their names' word pools and their painted backgrounds.
struct CombatContent {
    std::vector<Zone> zones;  // indexed like the backgrounds
    std::vector<BackgroundPalette> backgrounds;
};

bool LoadCombatContent(const std::string& contentDir, CombatContent& out, std::string& error);
// The same from an already parsed zones.json.
bool ReadCombatContent(const nlohmann::json& root, CombatContent& out, std::string& error);

}  // namespace lk
