#pragma once
#include "engine/run/Routine.h"
#include "engine/scene/Component.h"
#include "presentation/UIScreen.h"

#include <functional>
#include <string>

namespace lk {

class Group;
class Image;
class InfectedGameManager;
class LevelBarDisplay;
class Node;
class RewardTicker;
class Text;

// The result of an infection game, told in steps: the score counts up, the cures are
// announced, and the level bar fills with the score as experience, level by level, showing the
// reward of each level. The experience is credited when the presentation starts; the bar only
// shows it. Closing is refused while the presentation runs.
class PostMatchReward : public Component {
  public:
    static constexpr float kCountSeconds = 1.5f, kStepPause = 0.25f;

    Group* canvasGroup = nullptr;
    Node* scoreObject = nullptr;
    Text* scoreText = nullptr;
    Text* curedText = nullptr;
    LevelBarDisplay* levelBar = nullptr;
    Image* nextRewardImage = nullptr;
    Text* nextRewardDesc = nullptr;
    Node* exitButton = nullptr;
    Node* playAgainButton = nullptr;
    RewardTicker* rewardTicker = nullptr;
    std::function<float(float)> scoreDisplayCurve;  // eases out when unset
    bool runningDisplay = false;
    UIIndexID indexID;
    InfectedGameManager* game = nullptr;

    void Display(double finalScore, int cured, bool canPlayAgain);
    bool Close();
    void ForceClose();
    // Hides the screen without the sound, for a game started again from it.
    void CloseInstantly();
    bool IsShown() const;
    int LevelsAnnounced() const { return levelsAnnounced_; }

    static std::string FormatScore(double score);
    static std::string CuredLine(int cured);
    std::string TypeName() const override { return "PostMatchReward"; }

  private:
    Routine Presentation(double finalScore, int cured, bool canPlayAgain);
    void ShowReward(int level);
    float ScoreCurve(float t) const;
    uint64_t routine_ = 0;
    int levelsAnnounced_ = 0;
};

}  // namespace lk
