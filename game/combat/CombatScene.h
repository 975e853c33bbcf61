#pragma once
#include "engine/core/Math.h"
#include "game/combat/ZoneManager.h"
#include "presentation/BackgroundManager.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace lk {

class GameContext;
class Node;

struct CombatContent {
    std::vector<Zone> zones;  // indexed like the backgrounds
    std::vector<BackgroundPalette> backgrounds;
};

bool LoadCombatContent(const std::string& contentDir, CombatContent& out, std::string& error);
// The same from an already parsed zones.json.
bool ReadCombatContent(const nlohmann::json& root, CombatContent& out, std::string& error);

struct CombatSceneRefs {
    Node* managers = nullptr;
    Node* battle = nullptr;
    Node* effectsLayer = nullptr;       // above the board, for popups and bursts
    std::vector<Vec2> hunterPositions;  // canvas
};

// The fight: the multipliers, the hunter positions with their figures, the zones with their
// announcement, and the painted backgrounds.
void BuildCombat(GameContext& ctx, const CombatSceneRefs& refs, const CombatContent& content);

}  // namespace lk
