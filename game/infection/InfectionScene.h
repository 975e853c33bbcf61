#pragma once
#include "engine/core/Math.h"
#include "game/infection/InfectionData.h"

#include <string>
#include <vector>

namespace lk {

class Button;
class GameContext;
class IMatchBoard;
class InfectedAttackManager;
class InfectedGameManager;
class Node;
class PostMatchReward;
class UIScreen;

// infection.json of the content folder; rewards may name any receiver of the game.
bool LoadInfectionContent(const std::string& contentDir, InfectionContent& out, std::string& error);

struct InfectionSceneRefs {
    Node* canvas = nullptr;         // the mini-game panel goes here, under the screens
    std::vector<Node*> mainPanels;  // what slides away: the parts of the main screen
    IMatchBoard* board = nullptr;
    Node* screens = nullptr;     // the intro and the result screen
    Node* iconParent = nullptr;  // the entry icon's place on the main screen
    Vec2 iconPosition{960, 1440};
};

// What the builder made, for the lead's wiring, the bot and tests.
struct InfectionSceneParts {
    InfectedGameManager* manager = nullptr;
    InfectedAttackManager* attacks = nullptr;
    Node* panel = nullptr;        // the mini-game panel
    Node* boardHolder = nullptr;  // the match board sits here, in the lower half of the canvas
    Button* entryIcon = nullptr;
    UIScreen* intro = nullptr;
    Button* introPlay = nullptr;
    PostMatchReward* result = nullptr;
    Button* exitButton = nullptr;
    Button* playAgainButton = nullptr;
};

// The mini-game panel (time bar, health bar, score, monster holder, board holder, tutorial hand
// and overlay), the entry icon, the intro and result screens, and the managers.
InfectionSceneParts BuildInfection(GameContext& ctx, const InfectionSceneRefs& refs,
                                   const InfectionContent& content);

}  // namespace lk
