#pragma once
#include "engine/platform/DateTime.h"
#include "engine/run/Routine.h"
#include "engine/scene/Component.h"
#include "game/rewards/DailyData.h"
#include "persistence/SaveData.h"
#include "services/notifications/Notification.h"

#include <functional>
#include <string>
#include <vector>

namespace lk {

class Button;
class DailyRewardTile;
class GameContext;
class Image;
class Node;
class Text;
class UIScreen;

// A calendar of daily rewards: each calendar day the next reward of the cycle may be claimed.
// The streak survives one missed day, starts again after two, and wraps after the last reward.
// Days are calendar dates of the game's clock; a clock set back opens nothing.
class DailyReward : public Component, public ISaveLoad, public INotify {
  public:
    static constexpr double kBadgeGold = 10000;
    static constexpr float kBadgeSeconds = 60;

    static DailyReward* Instance(GameContext& ctx);

    std::vector<DailyRewardItem> allRewards;
    int currentDay = 0;
    int lastClaimedDay = -1;  // of the current streak, as the calendar shows it
    DateTime lastClaimed;
    int currentIndex = 0;
    bool initialised = false;
    std::vector<DailyRewardTile*> allTiles;

    // Runs a reward's grants (the scene binds it to the game's receivers).
    std::function<void(const DailyRewardItem&)> runClaim;
    // Builds one tile under the grid, for its index (the scene's template).
    std::function<DailyRewardTile*(DailyReward&, int index)> makeTile;

    // The screen's parts; any may be missing.
    UIScreen* menu = nullptr;
    UIScreen* popup = nullptr;
    Node* grid = nullptr;
    Text* dayText = nullptr;
    Button* claimButton = nullptr;  // the calendar's "claim today"
    Node* waitText = nullptr;       // in its place once today's reward is claimed
    Text* popupDay = nullptr;
    Text* popupDescription = nullptr;
    Image* popupIcon = nullptr;
    Node* popupClaim = nullptr;  // the claim part of the popup
    Button* popupClaimButton = nullptr;
    Node* popupLocked = nullptr;   // in place of the claim part on other days
    Node* notification = nullptr;  // the badge on the main screen's icon

    void OpenMenu();
    void Close();
    void ClaimToday();
    void OpenPopup(int index);
    void ClosePopup();
    void ClaimSelected();
    bool Claim(int index);
    bool CheckNotification();
    void SetNotification();
    void LoadRewardData();
    // Whether today's reward may be claimed now.
    bool CanClaimToday();

    void CompileNotifications(std::vector<Notification>& list) override;
    bool GetNextReminderTime(DateTime& out);

    std::string TileText(int index) const;
    std::string Description(int index) const;

    // What was claimed on `lastClaimed` (−1: never), as saved; the streak is worked out from it.
    int ClaimedOnLastDay() const { return claimedIndex_; }

    void Save(SaveDictionary& saveData) override;
    void Load(const SaveDataWrapper& loadedData) override;
    void LoadDefault() override;
    std::string TypeName() const override { return "DailyReward"; }

  protected:
    void Awake() override;
    void Start() override;

  private:
    DateTime Now();
    void RefreshTiles();
    void ShowClaimButton();
    Routine BadgeClock();
    int claimedIndex_ = -1;
};

}  // namespace lk
