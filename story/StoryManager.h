#pragma once
#include "engine/core/Event.h"
#include "engine/run/Routine.h"
#include "engine/scene/Component.h"
#include "story/StoryJson.h"
#include "story/StoryModel.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lk {

class Animator;
class Node;
class Text;
class StoryButtonGrid;
class StoryDisplayElement;
class StoryTypewriter;

// One story file as the game ships it: its name (for log lines) and its text.
struct StoryFile {
    std::string name;
    std::string text;
};

// What the stories did this run, for the summary.
struct StoryStatics {
    int storiesPlayed = 0;  // stories closed by the player
    int storyRewards = 0;   // reward pages paid out
    int storyFailures = 0;  // broken stories closed for the player
};

// A special prize defined by the game: a page names it by id, its display shows on the page and
// its effect fires as the display is revealed.
struct UniqueReward {
    std::string id;
    StoryDisplayElement* displayElement = nullptr;
    std::string textToShow;
    std::function<void()> onActivate;

    void Setup() const;
    void Trigger() const;
};

// One step of a page's reveal.
struct DelayedAction {
    float delay = 0.125f;
    std::function<void()> action;
    void OnComplete() const {
        if (action) action();
    }
};

// Offers a story now and then through an icon on the main screen and plays it on an overlay: a
// page types itself out, then its choices, or its rewards and the button that closes it, appear
// one after another. Closing a reward page pays it.
class StoryManager : public Component {
  public:
    static StoryManager* Instance(GameContext& ctx);
    static StoryStatics& Statics(GameContext& ctx);
    // Reads one story file and checks that a player can finish it; false and why otherwise.
    static bool LoadStory(const std::string& text, Story& out, std::string& error);

    // Set by the builder before the manager wakes.
    std::vector<StoryFile> allStories;
    Node* storyOverlay = nullptr;
    Node* storyCard = nullptr;  // pops in as the overlay opens
    Text* titleText = nullptr;
    StoryTypewriter* bodyText = nullptr;
    StoryButtonGrid* buttonGroup = nullptr;
    StoryButtonGrid* rewardGroup = nullptr;
    std::vector<StoryDisplayElement*> optionButtons;
    Node* buttonHolder = nullptr;
    Node* rewardHolder = nullptr;
    Node* closeButtonHolder = nullptr;
    Node* imageHolder = nullptr;  // a picture area no page uses yet
    StoryDisplayElement* closeButton = nullptr;
    StoryDisplayElement* goldReward = nullptr;
    StoryDisplayElement* gemReward = nullptr;
    std::vector<UniqueReward> uniqueRewards;
    Node* storyIcon = nullptr;
    Animator* iconAnimator = nullptr;  // "In" pops the icon onto the screen
    // The icon waits for the first-run tutorial; the tutorial clears this while it runs.
    bool tutorialCompleted = true;
    float revealStep = 0.125f;
    float firstCooldown = 180;
    int minCooldown = 240, maxCooldown = 359;  // whole seconds, after a story

    // Run-time state.
    std::vector<Story> stories;
    std::map<std::string, size_t> rewardDictionary;  // into uniqueRewards
    StoryIndex activeStory;
    std::string currentState;
    std::vector<std::string> currentOptions;
    Story story;
    float nextStoryCooldown = 180;
    bool storyRunning = false;

    void LoadRandomStory();
    void SelectOption(int option);
    void Skip();
    void Close();
    void LoadStory(const Story& s);
    bool LoadStory(const std::string& text);
    void LoadElement(const StoryElement* element);
    Routine RunStoryElement(const StoryElement* element);

    bool StoryOpen() const { return open_; }
    bool IconShown() const;
    const std::string& ActiveStoryName() const { return activeName_; }
    std::string TypeName() const override { return "StoryManager"; }

  protected:
    void Awake() override;
    void OnDestroy() override;
    void Update(float dt) override;

  private:
    const StoryElement* Find(const std::string& id) const;
    // Why the page cannot be played (empty when it can): not a page, a choice with no options,
    // an option that is missing or of another kind.
    std::string PageProblem(const StoryElement* element) const;
    void QueueChoice(const ChoiceElement& choice);
    void QueueRewards(const RewardElement& page);
    double GoldFor(float minutes) const;
    // A broken story: logged, and the overlay closes rather than leaving the player stuck.
    void Fail(const std::string& why);
    void EndStory();
    void ShowIcon();
    void ShowOverlay(bool shown);

    std::vector<DelayedAction> revealQueue_;
    bool textDone_ = false;
    bool open_ = false;
    uint64_t routine_ = 0;
    uint64_t overlayTween_ = 0;
    std::string activeName_;
};

}  // namespace lk
