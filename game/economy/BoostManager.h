#pragma once
#include "engine/platform/DateTime.h"
#include "engine/run/Routine.h"
#include "engine/scene/Component.h"
#include "game/economy/BoostTemplate.h"
#include "persistence/SaveData.h"

#include <map>
#include <string>
#include <vector>

namespace lk {

class AdButton;
class Animator;
class GameContext;
class Image;
class Node;
class Text;
class UIScreen;

struct BoostManagerShared {
    int activations = 0;  // boosts started by the player this run, for the summary
};

// Every few minutes a boost button flies in; pressing it offers a random boost, and activating
// that runs its supercharged form for a while (twice as long on a free super boost). A boost that
// runs when the game saves is resumed on the next start with the time it had left.
class BoostManager : public Component, public ISaveLoad {
  public:
    static constexpr double kNextOfferSeconds = 150;
    static constexpr float kFirstOfferMin = 45, kFirstOfferMax = 90;
    static constexpr float kUnlockOfferMin = 60, kUnlockOfferMax = 90;
    static constexpr float kButtonOutSeconds = 0.5f;

    static BoostManager* Instance(GameContext& ctx);
    static BoostManagerShared& Shared(GameContext& ctx);

    std::vector<BoostTemplate> boostTemplates;
    std::map<BoostType, size_t> templateDictionary;  // index into boostTemplates
    BoostState boostState = BoostState::Waiting;
    DateTime nextBoostTime;
    Boost currentBoost;
    int freeSupers = 0;
    int superCooldown = 0;
    bool boostsUnlocked = false;

    // Screen parts, wired by the scene; any may be null.
    Node* boostButton = nullptr;
    Animator* buttonAnimator = nullptr;  // triggers "In" and "Out"
    Image* buttonIcon = nullptr;
    UIScreen* boostScreen = nullptr;
    Text* boostTitle = nullptr;
    Image* boostImage = nullptr;
    Image* boostImageBack = nullptr;
    Text* boostText = nullptr;
    Node* supercharged = nullptr;
    Image* superchargedBack = nullptr;
    Text* superchargedText = nullptr;
    Text* freeSupersText = nullptr;
    AdButton* activateButton = nullptr;
    Node* boostRunningRoot = nullptr;
    Image* runningIcon = nullptr;
    Image* runningIconFillbar = nullptr;
    Text* runningTimeText = nullptr;
    Node* notificationObject = nullptr;  // the bottom bar's badge: a boost is on offer

    // Rebuilds the dictionary after the templates change.
    void SetTemplates(std::vector<BoostTemplate> templates);
    const BoostTemplate* GetTemplate(BoostType type) const;

    void OpenBoostScreen();
    void PressActivate();
    void UnlockBoosts();
    void AddFreeSuperBoosts(int toAdd);
    // The bottom bar's boost button: the offer when there is one, else a word on the timing.
    void PressBarButton();

    Boost GetRandomBoost();
    // The type a remainder in [0, total weight] lands on; the last one when rounding carries it past.
    BoostType PickType(float remainder) const;
    Boost GetSuperBoost(BoostType type) const;
    void ActivateBoost(BoostType type, float magnitude, float duration);
    void ActivateSuperBoost(bool hyperCharge);
    void EndBoost(BoostType type);
    std::string FormatBoostText(BoostType type, float magnitude, float duration) const;

    bool IsRunning() const { return running_; }
    // Seconds the running boost has left (0 when none runs), and its full length.
    double SecondsLeft();
    double RunDuration() const { return runDuration_; }
    bool RunIsHypercharged() const { return runHyper_; }
    // Seconds until the next offer comes (0 once it is due).
    double SecondsToNextOffer();
    // "M:SS", whole seconds rounded up.
    static std::string ClockText(double seconds);
    // The whole seconds that ClockText shows (rounded up).
    static long long WholeSecondsUp(double seconds);

    void Save(SaveDictionary& saveData) override;
    void Load(const SaveDataWrapper& loadedData) override;
    void LoadDefault() override;
    std::string TypeName() const override { return "BoostManager"; }

  protected:
    void Awake() override;
    void Update(float dt) override;

  private:
    DateTime Now() const;
    void StartBoost(BoostType type, float magnitude, float duration, bool hyper);
    void BeginRun(BoostType type, float magnitude, double duration, const DateTime& end, double budget,
                  bool hyper);
    void ResumeSaved(const SaveDataWrapper& data);
    void StopRun(bool sendNeutral);
    void ShowRunning(double secondsLeft);
    void ShowOffer();
    void HideButtonNow();
    Routine RunBoost();
    Routine RemoveButton();

    bool running_ = false;
    uint64_t runRoutine_ = 0;
    uint64_t removeRoutine_ = 0;
    DateTime runEnd_;
    double runDuration_ = 0;  // the boost's full length, what the bar measures
    double runBudget_ = 0;    // frame time it may still count (what was left when it started)
    double runCounted_ = 0;   // frame time counted so far
    // The running clock's text changes once a second: it is formatted again only then.
    long long shownSeconds_ = -1;
    std::string shownClock_;
    float runMagnitude_ = 0;
    bool runHyper_ = false;
    BoostType runType_ = BoostType::Damage;
};

}  // namespace lk
