#pragma once
#include "engine/platform/DateTime.h"
#include "engine/run/Routine.h"
#include "engine/scene/Component.h"
#include "persistence/SaveData.h"

#include <string>

namespace lk {

class AdButton;
class AutoMerger;
class Button;
class Node;
class ParticleBurst;
class Text;
class UIScreen;

// The bonus menu's two timed bonuses: double income for a quarter of an hour, and the
// auto-merger. Both come free through reward buttons; auto-merge time can also be bought.
class BonusManager : public Component, public ISaveLoad {
  public:
    static constexpr int kDoubleMinutes = 15;
    static constexpr int kAutoMergeGems = 20;

    static BonusManager* Instance(GameContext& ctx);
    // The menu's switch: auto-merge also takes the monsters in attack slots (the board reads it).
    static bool AutoMergeAttackSlots(GameContext& ctx);

    DateTime doubleUpTime;
    bool isDoubleActive = false;
    bool autoMerging = false;
    AutoMerger* autoMerger = nullptr;

    // Screen parts, wired by the scene.
    UIScreen* bonusScreen = nullptr;
    AdButton* doubleButton = nullptr;
    AdButton* autoMergeButton = nullptr;
    Button* autoMergeGems = nullptr;
    Node* doubleNoAd = nullptr;
    Node* mergeNoAd = nullptr;
    Node* autoMergeToggle = nullptr;
    Text* doubleTime = nullptr;
    Text* mergeTime = nullptr;
    Text* doubleNotText = nullptr;
    Text* mergeNotText = nullptr;
    Node* doubleNotification = nullptr;
    Node* mergeNotification = nullptr;
    Node* mergeAttackOn = nullptr;
    Node* mergeAttackOff = nullptr;
    Node* autoMergeActive = nullptr;
    Node* autoMergeInactive = nullptr;
    ParticleBurst* bonusParticles = nullptr;

    // "MM:SS" of what is left; an hour or more also shows the hours ("1:01:00").
    static std::string RemainingText(double seconds);

    void OpenMenu();
    void HandleDoubleResult();
    void FreeDouble();
    void HandleMergeResult();
    void FreeAutoMerge();
    void BuyAutoMerge();
    void AddMinutesToAutoMerge(int minutes);
    void ToggleAutoMerge();
    void ToggleAutoMergeAttackSlots();
    void SetAutoMergeAttackSlots(bool on);
    void ActivateDoubleBoost(int minutes);
    void ActivateAutoMerge(bool fromGems);
    void SetupButtons();
    double DoubleSecondsLeft();

    void Save(SaveDictionary& saveData) override;
    void Load(const SaveDataWrapper& loadedData) override;
    void LoadDefault() override;
    std::string TypeName() const override { return "BonusManager"; }

  protected:
    void Awake() override;

  private:
    DateTime Now();
    void HandleLoaded();
    void ShowDouble(bool on);
    void Sparkle(bool on);  // the gold sparkles by the counter while income is doubled
    void ShowMerge(bool on);
    void RefreshMergeTexts();
    void EndDouble();
    bool CanBuyAutoMerge();
    Routine EverySecond();
    uint64_t ticker_ = 0;
};

}  // namespace lk
