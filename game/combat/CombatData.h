#pragma once
#include "game/combat/ZoneManager.h"
#include "presentation/backdrops/BackdropData.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace lk {

// The zones' name pools (zones.json) and the painted backgrounds they go with (backgrounds.json).
struct CombatContent {
    std::vector<Zone> zones;                   // indexed like the backgrounds
    std::vector<std::string> zoneBackgrounds;  // the background each pool is written for, by name
    BackgroundContent backgrounds;
};

// Both files, and that the pools go with the backgrounds one for one, in their order.
bool LoadCombatContent(const std::string& contentDir, CombatContent& out, std::string& error);
// The name pools from an already parsed zones.json.
bool ReadCombatContent(const nlohmann::json& root, CombatContent& out, std::string& error);
// Whether the pools match the backgrounds one for one; the error names the first that does not.
bool MatchZonesToBackgrounds(const CombatContent& content, std::string& error);

}  // namespace lk
