#pragma once
#include "game/combat/KnockoutData.h"

namespace lk {

class GameContext;
class Node;

struct KnockoutSceneRefs {
    Node* managers = nullptr;
    Node* canvas = nullptr;
    Node* board = nullptr;    // the countdowns are drawn just above it
    Node* screens = nullptr;  // the revive card goes here
};

// The knockout manager and the automatic reviver, the countdown dials over fallen monsters,
// the reviver's ring and the revive card.
void BuildKnockout(GameContext& ctx, const KnockoutSceneRefs& refs, const KnockoutContent& content);

}  // namespace lk
