#pragma once
#include "engine/core/Math.h"
#include "engine/platform/DateTime.h"
#include "engine/run/Routine.h"
#include "engine/scene/Component.h"
#include "persistence/SaveData.h"

#include <string>
#include <vector>

namespace lk {

class AdButton;
class GameContext;
class Node;
class Text;
class UIScreen;

struct VaultShared {
    int fromMerges = 0;  // gems merges put in this run
    int pending = 0;     // merge gems waiting for the vault to load
};

// A gem savings box that merges fill: every 15th merge drops one gem in. At 100 or more the
// player empties it at once (claim all); with 10 or more they may take ten for free, five times
// a day with a quarter of an hour between takes. Gems leave only as far as the balance took them.
class Vault : public Component, public ISaveLoad {
  public:
    static constexpr int kClaimAllAt = 100;
    static constexpr int kTakeGems = 10;
    static constexpr int kTakesPerDay = 5;
    static constexpr int kTakeWaitSeconds = 15 * 60;
    static constexpr int kRemindAt = 450;
    static constexpr int kNewGameGems = 100;
    static constexpr int kMergesPerGem = 15;
    static constexpr const char* kTooFewText = "Your vault must contain at least 100 gems to unlock!";

    static Vault* Instance(GameContext& ctx);
    static VaultShared& Shared(GameContext& ctx);
    // A merge's gem: into the vault, or held until it has loaded, so none is lost.
    static void AddGem(GameContext& ctx, int count = 1);

    int gemsInVault = kNewGameGems;
    int claimedToday = 0;
    int gemsEarnedToday = 0;
    int maxDailyGems = 30;
    DateTime today;
    DateTime tenGemClaimTimer;
    bool resettingTenTimer = false;
    int timesClaimed = 0;
    bool hasReminded = false;
    bool pulsing = false;
    bool setup = false;

    // The screen's parts; any may be missing (the shop's copies come with the shop).
    Text* vaultGems = nullptr;
    Text* shopCount = nullptr;
    Text* claimTenCount = nullptr;
    Text* shopClaimed = nullptr;
    Node* needsFifty = nullptr;
    Node* shopRequirement = nullptr;
    AdButton* claimTen = nullptr;
    AdButton* shopClaimTen = nullptr;
    UIScreen* reminderScreen = nullptr;
    Text* reminderText = nullptr;
    Node* badge = nullptr;         // on the main screen's vault icon
    Node* claimAllNode = nullptr;  // where claimed gems burst from
    Node* takeNode = nullptr;

    void AddGemsToVault(int count);
    // Pays within the day's limit; what is over it goes into the vault.
    void AddGems(int count);
    void PressClaimGems();
    void ClaimGems();
    void FreeClaimTen();
    void SetupButtons();
    void CheckTime();
    void CheckReminder();
    void Setup(const DateTime& lastDay);
    // Shows the count, the take counter and the buttons as the vault stands (the screen opening).
    void Refresh();

    // What the buttons offer now.
    bool CanClaimAll() const { return gemsInVault >= kClaimAllAt; }
    bool CanTakeTen() const;
    // Seconds until the next take may be made (0 when none is waited for).
    int WaitSecondsLeft() const;

    void Save(SaveDictionary& saveData) override;
    void Load(const SaveDataWrapper& loadedData) override;
    void LoadDefault() override;
    std::string TypeName() const override { return "Vault"; }

    static std::string FormatMMSS(int seconds);

  protected:
    void Awake() override;
    void Update(float dt) override;

  private:
    DateTime Now() const;
    // Sends up to `count` gems to the balance through the gem blast; what the balance took.
    int PayGems(int count, Node* from);
    void ShowCount();
    void ShowTakes();
    void StartPulse();
    Routine EverySecond();
    void Tick();
    float pulseTime_ = 0;
    uint64_t ticker_ = 0;
};

}  // namespace lk
