#pragma once
#include "game/tutorial/TutorialData.h"

#include <string>

namespace lk {

class BasicTutorialManager;
class GameContext;
class Node;

struct TutorialSceneRefs {
    Node* canvas = nullptr;
    Node* managers = nullptr;
    Node* above = nullptr;  // the layer the tutorial's overlay goes just under (the drag layer)
};

// Reads content/tutorial.json; false with a message naming the file and field.
bool LoadTutorialContent(const std::string& contentDir, TutorialContent& out, std::string& error);

// The first-run tutorial: its manager with the stages bound as content says, the spotlight fog,
// the hand and the hint over the board, and the parts of the game that wait for it to end.
// Build it once every screen and manager it names is in place, before the game loads.
BasicTutorialManager* BuildTutorial(GameContext& ctx, const TutorialSceneRefs& refs,
                                    const TutorialContent& content, bool startOnNewGame);

}  // namespace lk
