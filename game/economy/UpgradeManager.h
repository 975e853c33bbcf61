#pragma once
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "game/board/GameManager.h"
#include "game/economy/Upgrade.h"
#include "game/economy/UpgradeData.h"
#include "persistence/SaveData.h"

#include <array>
#include <string>
#include <vector>

namespace lk {

class GameContext;
class Node;
class UIScreen;

struct UpgradeManagerShared {
    double upgradeCostMult = 1.0;
    float expMultiplier = 1.125f;
    // (type, effect at the new level, the new level): a level was bought.
    Event<UpgradeType, double, int> OnUpgrade;
    // The same for every type, in type order, once levels were set by a load, a new game or a prestige.
    Event<UpgradeType, double, int> OnUpgradeLoaded;
};

// Gold buys five lasting upgrades of the spawner. The manager prices every next level, takes the
// gold, tells the game controller each new level, and keeps the badge and first-time hints of the
// upgrades button in step with what the player can afford.
class UpgradeManager : public Component, public ISaveLoad {
  public:
    static constexpr int kTypeCount = kUpgradeTypeCount;
    // The spawn timer must stay above zero: 6 − level / 10 seconds.
    static constexpr int kMaxSpawnSpeedLevel = lk::kMaxSpawnSpeedLevel;
    static constexpr const char* kSaveKeys[kTypeCount] = {"spawnLevel", "speedLevel", "gemLevel",
                                                          "doubleLevel", "boostLevel"};

    Upgrade levelUpgrade, speedUpgrade, gemUpgrade, doubleUpgrade, higherUpgrade;
    Node* notificationObject = nullptr;  // the badge: something is affordable
    std::vector<Node*> upgradePrompts;   // hints shown only until the first upgrade ever
    UIScreen* upgradeScreen = nullptr;

    static UpgradeManager* Instance(GameContext& ctx);
    static UpgradeManagerShared& Shared(GameContext& ctx);
    static Event<UpgradeType, double, int>& OnUpgrade(GameContext& ctx) { return Shared(ctx).OnUpgrade; }
    static Event<UpgradeType, double, int>& OnUpgradeLoaded(GameContext& ctx) {
        return Shared(ctx).OnUpgradeLoaded;
    }

    // Price of the next level when `level` are owned; costStart is 1 everywhere in the game.
    static double GetCost(UpgradeType upgrade, int level, int costStart, double costMult = 1.0,
                          float expMultiplier = 1.125f);
    static double GetPowMult(int currentLevel, float expMultiplier = 1.125f);
    static double GetEffectAtLevel(UpgradeType upgrade, int level);
    double GetEffect(UpgradeType upgrade) {
        return GetEffectAtLevel(upgrade, GetUpgrade(upgrade).currentLevel);
    }
    // What the prestige multiplier takes off every price: its square root. A level costs about
    // three times the last while a monster earns twice the one before it, so without it the
    // price of the next spawn level outruns any income and a month-old game sits at one monster
    // for days; the root lets a doubled multiplier reach a level or two deeper in the next round
    // without letting it run away through the catalogue.
    static double PrestigeDiscount(double prestigeMultiplier);
    // GetCost with this game's multipliers, the prestige discount among them.
    double CostOf(UpgradeType upgrade, int level);
    double Gold();

    Upgrade& GetUpgrade(UpgradeType upgrade);
    bool PurchaseUpgrade(UpgradeType upgrade);
    bool CanAffordAnyUpgrade();
    bool AnyAlreadyUpgraded();
    void SetPrompts();
    // One level of each upgrade where the gold allows, in type order.
    void AutoUpgrade();
    // Back to level 0 everywhere.
    void Prestige();
    void RefreshAll();
    void OpenScreen();
    // Levels bought over all five.
    int TotalLevels();

    void Save(SaveDictionary& saveData) override;
    void Load(const SaveDataWrapper& loadedData) override;
    void LoadDefault() override;
    std::string TypeName() const override { return "UpgradeManager"; }

  protected:
    void Awake() override;
    void OnEnable() override;

  private:
    std::array<Upgrade*, kTypeCount> All();
    void RaiseLoaded();
    void ClampMaxLevels();
    int World();
};

}  // namespace lk
