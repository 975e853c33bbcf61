#pragma once
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "game/economy/Achievement.h"
#include "persistence/SaveData.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace lk {

class AchievementSlot;
class GameContext;
class Node;
class ScrollView;
class Text;
class UIScreen;

// Turns statistics into tiered achievements: a row per achievement on its screen, a badge on
// the main view while any reward waits, and the gems of each tier collected from its row.
class AchievementManager : public Component, public ISaveLoad {
  public:
    // Scene data; fixed once the manager has loaded (rows and the dictionary point into it).
    std::vector<Achievement> achievements;
    std::map<std::string, size_t> achievementDictionary;  // id to index in achievements
    std::vector<AchievementSlot*> achievementSlots;
    std::map<std::string, AchievementSlot*> achievementSlotDictionary;
    // Builds one row under the parent.
    std::function<AchievementSlot*(Node* parent)> rowTemplate;
    Node* rowParent = nullptr;
    ScrollView* rowList = nullptr;  // re-laid out when rows come or go
    UIScreen* achievementScreen = nullptr;
    Node* notification = nullptr;       // the badge
    Text* notificationCount = nullptr;  // how many rewards wait, on the badge

    static AchievementManager* Instance(GameContext& ctx);

    void OpenScreen();
    void Refresh();
    void Claim(const std::string& id);
    bool GetAchievementReady() const;
    int ReadyCount() const;
    void SetAchievementShown(const std::string& id, bool shown);
    Achievement* Find(const std::string& id);
    AchievementSlot* SlotFor(const std::string& id) const;

    void Save(SaveDictionary& saveData) override;
    void Load(const SaveDataWrapper& loadedData) override;
    void LoadDefault() override;
    static std::string SaveKey(const std::string& id) { return "ach" + id; }
    std::string TypeName() const override { return "AchievementManager"; }

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    double StatValue(const std::string& id) const;
    void Establish(size_t index, int tier);
    void Established();
    void UpdateNotification();
    void HandleStatChange(const std::string& id, double value);
    EventToken statToken_;
};

}  // namespace lk
