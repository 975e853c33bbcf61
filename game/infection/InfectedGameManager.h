#pragma once
#include "engine/core/Math.h"
#include "engine/run/Routine.h"
#include "engine/scene/Component.h"
#include "game/infection/InfectionData.h"
#include "game/match3/MatchHost.h"
#include "persistence/SaveData.h"

#include <functional>
#include <string>
#include <vector>

namespace lk {

class Animator;
class GameContext;
class Group;
class Image;
class InfectedAttackManager;
class InfectedAvatar;
class Node;
class PostMatchReward;
class ScrollingStrip;
class Text;
class UIScreen;

enum class InfectedGameState { PreGame = 0, InGame = 1, PostGame = 2 };

// What the bot and the run summary read: this run's games and the track's level.
struct InfectionStatics {
    int gamesPlayed = 0;
    int cured = 0;
    double scoreSum = 0;
    int level = 0;
    bool hasForcedChain = false;  // the one forced cascade of a run of the app
};

// The infection mini-game: offered on the merge board every so many merges, it slides the whole
// screen over to a timed match-three game against a stream of infected monsters. Every exploding
// piece fires an attack; each landing takes a point of health; a cured monster scores and a
// tougher one follows. The score becomes experience on a level track whose levels give rewards.
class InfectedGameManager : public Component, public ISaveLoad, public IMatchHost {
  public:
    static constexpr float kEndWaitMax = 20;  // seconds the end waits for attacks still flying
    static constexpr float kNewMonsterAfter = 0.625f, kUnlockAfter = 0.25f;
    static constexpr float kIdleHintSeconds = 5;
    static constexpr float kMinRemoteTime = 5, kMaxRemoteTime = 600;

    static InfectedGameManager* Instance(GameContext& ctx);
    static InfectionStatics& Statics(GameContext& ctx);

    // Saved.
    bool tutorialDone = false;
    int mergesToNext = 50;
    int currentLevel = 0;
    double currentXp = 0;
    // Authored.
    int mergeInterval = 100;
    float defaultMaxTime = 45;
    std::vector<InfectionReward> infectionRewards, repeatingRewards;
    std::vector<double> playMilestones{1, 2, 3, 4, 5, 10, 25, 50, 100, 500, 1000};
    float gameOffset = 1536;
    float timeToTransition = 2;
    std::function<float(float)> animCurve;  // the slide's easing; smooth in and out when unset
    // Earned and not yet granted, with the levels they are for (saved, so a kill keeps them).
    std::vector<InfectionReward> rewardsToConsume;
    std::vector<int> owedLevels;

    // One game.
    InfectedGameState currentState = InfectedGameState::PreGame;
    float maxTime = 60, remainingTime = 60;
    int maxHealth = 9, currentHealth = 9;
    int infectedLevel = 0;
    float score = 0, currentScoreDisplay = 0;
    int incomingHits = 0;
    bool actionInProgress = false;
    int matchesThisMove = 0;
    bool dying = false;
    bool fromAd = false;

    // Wiring, by the scene.
    IMatchBoard* board = nullptr;
    // What slides away: the main screen's parts (fight, slots, board, effects, bottom bar).
    std::vector<Node*> mainPanels;
    std::vector<Group*> mainPanelGroups;
    Node* minigamePanel = nullptr;
    Group* minigameGroup = nullptr;
    ScrollingStrip* transitionImage = nullptr;
    Node* timeBarRoot = nullptr;
    Image* timeBar = nullptr;
    Text* timeText = nullptr;
    Node* healthBarRoot = nullptr;
    Image* healthBar = nullptr;
    Text* scoreText = nullptr;
    Node* tutorialOverlay = nullptr;
    Node* tutorialHand = nullptr;
    Animator* handAnimator = nullptr;  // flag "Horizontal"
    Node* entryIcon = nullptr;
    Animator* entryAnimator = nullptr;  // trigger "In"
    UIScreen* introScreen = nullptr;
    PostMatchReward* resultScreen = nullptr;
    Node* monsterHolder = nullptr;
    InfectedAttackManager* attackManager = nullptr;
    float monsterScale = 2.0f;
    // The board owns the combo readout; the scene binds these to it.
    std::function<void(int)> showCombo;
    std::function<void()> fadeCombo;
    // Authored reactions to the slide in and out.
    std::function<void()> onSwitchIn, onSwitchOut;

    // Entry and exit.
    bool MinigameEnabled();
    void IncrementMerges();
    void Open();
    void EnterMinigame();
    void ReturnToGame();
    void PressBack();
    void CheckAchievementDisplay();
    bool Switching() const { return switching_; }
    bool EntryIconShown() const;

    // A game.
    void StartNewGame();
    void ResetBeforeGame();
    void QuickRestart();
    void GameEnd();
    void SetupAvatar();
    InfectedAvatar* CurrentAvatar() const { return avatar_; }

    // The board's hooks.
    void RegisterActionInProgress(bool inProgress) override;
    void RegisterMoveMade() override;
    int MatchesThisMove() const override { return matchesThisMove; }
    bool ShouldForceChain() override;
    void Attack(const std::string& attackId, Vec3 from) override;
    // The attacks' hooks.
    void RegisterIncomingAttack();
    void Hit();

    // Levels.
    static int GetHealthAtLevel(int level) { return level + 7; }
    static double GetScoreAtLevel(int level);
    static double GetXpForLevel(int level);
    double XpToNextLevel() const { return GetXpForLevel(currentLevel + 1); }
    const InfectionReward* GetRewardAtLevel(int level) const;
    static std::vector<int> GetMilestonesReached(int startingLevel, double startingXp, double xpGained,
                                                 double& xpRemainder, int& newLevel);
    std::vector<InfectionReward> AddXpWithRewards(double xpToAdd);
    static bool GetProgress(double& xp, int& level, double addedXp, double& requirementForNext);
    // The game length: the remote "match3Time" when it is a sane number of seconds.
    float GameLength();
    void Configure(const InfectionContent& content);

    void Save(SaveDictionary& saveData) override;
    void Load(const SaveDataWrapper& loadedData) override;
    void LoadDefault() override;
    std::string TypeName() const override { return "InfectedGameManager"; }

  protected:
    void Awake() override;
    void Start() override;
    void Update(float dt) override;
    void OnDestroy() override;

  private:
    void RefreshIcon(bool consultRemote);
    void ShowHand(bool show);
    bool PlaceHandOnBestMove();
    void Death();
    void GrantRewards();
    void SetHealthBar(float fraction);
    float Curve(float t) const;
    Routine SwitchToMinigame();
    Routine SwitchToMain();
    Routine CureSequence();
    Routine EndWhenSettled();
    Routine Tutorial();
    Routine MovePrompt();
    InfectedAvatar* avatar_ = nullptr;
    bool switching_ = false;
    bool ending_ = false;
    bool grantOnNextFrame_ = false;
    bool promptRunning_ = false;
    int backIndex_ = -1;
    // Places the main screen's parts at their rest shifted by `shift`, at opacity `alpha`.
    void PlaceMainPanels(float shift, float alpha);
    std::vector<Vec2> mainRest_;
    Vec2 minigameRest_;
};

}  // namespace lk
