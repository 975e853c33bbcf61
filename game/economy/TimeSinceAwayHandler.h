#pragma once
#include "engine/core/Event.h"
#include "engine/run/Routine.h"
#include "engine/scene/Component.h"
#include "game/economy/AbsenceStory.h"
#include "persistence/SaveData.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lk {

class GameContext;
class Node;
class Image;
class ParticleBurst;
class Text;
class UIScreen;

struct TimeSinceAwayShared {
    Event<> OnCompleteFlow;  // the welcome-back gold was collected
    double paidThisRun = 0;  // all gold paid for time away since the game started
};

// While the game is closed or in the background the monsters keep earning. Coming back turns the
// time away into gold: a short absence is paid in full and at once; a longer one at the offline
// rate, with less and less credit past eight hours, shown doubled on the welcome-back screen.
class TimeSinceAwayHandler : public Component, public ISaveLoad {
  public:
    static constexpr double OfflineIncomeMult = 0.1;
    static constexpr double kShortAbsenceSeconds = 300;
    static constexpr const char* kPendingKey = "awayPending";
    // Where the game stood at the last save (the leaving), to tell the story of the absence.
    static constexpr const char* kMarkKey = "awayMark";
    static constexpr size_t kStoryLines = 7;

    double amount = 0;  // the gold waiting on the screen
    bool isOpening = false;
    float offlineMult = 1;
    std::function<void()> cancelAction;
    UIScreen* screen = nullptr;
    Text* displayText = nullptr;
    Text* earnedText = nullptr;
    Node* doubleText = nullptr;
    Node* alreadyDoubled = nullptr;
    Node* doubleButton = nullptr;
    Node* loadingObj = nullptr;
    ParticleBurst* coinParticles = nullptr;
    // The story of the absence under the amount: a line of text and its icon each.
    std::vector<Text*> storyTexts;
    std::vector<Image*> storyIcons;

    // What the handler asks the rest of the game; left empty, it asks the game controller, and
    // takes the tutorial as done and no splash screen as showing.
    std::function<double()> goldPerSecond;
    std::function<bool()> inMainGame;
    std::function<bool()> tutorialCompleted;
    std::function<bool()> splashFinished;

    static TimeSinceAwayHandler* Instance(GameContext& ctx);
    static TimeSinceAwayShared& Shared(GameContext& ctx);
    static Event<>& OnCompleteFlow(GameContext& ctx) { return Shared(ctx).OnCompleteFlow; }
    // Adds the handler under managers and its welcome-back card under screens.
    static TimeSinceAwayHandler* Build(GameContext& ctx, Node* managers, Node* screens);

    // Seconds of income credited for an absence: all of it below 8 hours, then ever less.
    static double CreditedSeconds(double seconds);
    // "3h 20m", "45m", "2d 4h": how long the player was away.
    static std::string AwayText(double seconds);

    void CalculateEarnings(double seconds, bool firstTimeOpen);
    void OpenMenu(double earned, bool freshOpen);
    void Collect();
    void Cancel();
    void SetOfflineMult(float mult) { offlineMult = mult; }
    bool ScreenShown() const { return screenShown_; }
    // What the card tells now (gathered when it opens and when more gold is added to it).
    const AbsenceStory& Story() const { return story_; }

    void Save(SaveDictionary& saveData) override;
    void Load(const SaveDataWrapper& loadedData) override;
    void LoadDefault() override;
    std::string TypeName() const override { return "TimeSinceAwayHandler"; }

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    struct PendingOpen {
        bool cancelled = false;
        bool waiting = true;
    };
    Routine WaitOpen(bool waitForSplash);
    Routine PayWhenLoaded(double gold);
    void OpenScreen();
    void ShowAmount();
    void PayNow(double gold);
    void CollectInto(bool flyCoins);
    void SettleBeforeQuit();
    double Gps();
    bool MainGame();

    void TellStory();
    bool screenShown_ = false;
    AbsenceMark mark_;       // the last save's
    AbsenceMark storyFrom_;  // the leaving the card tells about
    AbsenceStory story_;
    double awaySeconds_ = 0;
    uint64_t openRoutine_ = 0;
};

}  // namespace lk
