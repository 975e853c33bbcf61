#pragma once
#include "engine/core/Math.h"

namespace lk {

class Button;
class GameContext;
class Node;
class PrestigeManager;
class UIScreen;

struct PrestigeSceneRefs {
    Node* managers = nullptr;
    Node* screens = nullptr;     // the prestige card and its confirmation
    Node* iconParent = nullptr;  // the main screen's way in (none: no icon)
    Vec2 iconPosition{90, 400};  // on the canvas
    Node* topBar = nullptr;      // the multiplier's pill goes here
    Vec2 multiplierPosition{500, 150};
};

// What the builder made, for the bot and tests.
struct PrestigeSceneParts {
    PrestigeManager* manager = nullptr;
    UIScreen* screen = nullptr;
    UIScreen* confirm = nullptr;
    Button* icon = nullptr;
    Button* reset = nullptr;  // the card's "Reset" (opens the confirmation)
    Button* confirmYes = nullptr;
    Button* confirmNo = nullptr;
};

// The prestige reset: its manager, the card that explains it, the confirmation and the round icon
// of the main screen, shown once a reset would pay.
PrestigeSceneParts BuildPrestige(GameContext& ctx, const PrestigeSceneRefs& refs);

}  // namespace lk
