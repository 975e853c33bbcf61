#pragma once
#include "engine/core/Math.h"
#include "story/StoryManager.h"
#include "story/StoryRewardData.h"

#include <string>
#include <vector>

namespace lk {

class Button;
class GameContext;
class Node;

struct StorySceneRefs {
    Node* managers = nullptr;
    Node* screens = nullptr;     // the overlay goes here, under every other screen
    Node* iconParent = nullptr;  // the icon's place on the main screen
    Vec2 iconPosition{90, 330};
};

// What the builder made, for the bot and tests.
struct StorySceneParts {
    StoryManager* manager = nullptr;
    Button* icon = nullptr;
    Node* overlay = nullptr;
    Node* body = nullptr;  // tapping it finishes the typing
    std::vector<Button*> optionButtons;
    Button* closeButton = nullptr;
};

// storyRewards.json of the content folder: the special prizes stories may name.
bool LoadStoryRewardContent(const std::string& contentDir, int chestCount, StoryRewardContent& out,
                            std::string& error);

// The story manager with its pool of story files (unreadable ones are left out with a log
// line), the overlay card and the icon.
StorySceneParts BuildStories(GameContext& ctx, const StorySceneRefs& refs,
                             const std::vector<StoryFile>& files, const StoryRewardContent& rewards);

}  // namespace lk
