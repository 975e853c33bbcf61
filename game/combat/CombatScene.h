#pragma once
#include "engine/core/Math.h"
#include "game/combat/CombatData.h"

#include <string>
#include <vector>

namespace lk {

class GameContext;
class Node;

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
