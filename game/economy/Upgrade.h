#pragma once
#include "game/board/GameManager.h"

#include <string>

namespace lk {

class UpgradeManager;
class UpgradeSlot;

// One of the five spawner upgrades: its scene data, the levels bought and its row on screen.
class Upgrade {
  public:
    UpgradeType upgradeType = UpgradeType::SpawnLevel;
    UpgradeSlot* slot = nullptr;
    std::string title;
    std::string descriptionFormat;  // one argument: the effect at the level
    std::string localisationID;
    int currentLevel = 0;
    int maxLevel = 1;
    UpgradeManager* manager = nullptr;  // set by the manager that owns the record

    bool IsMaxLevel() const { return currentLevel >= maxLevel; }
    // The price of the next level.
    double Price() const;
    bool CanAfford() const;

    // Clamps to the maximum, then shows the requested level's number and effect on the row.
    void SetLevel(int level);
    // Updates the row's price, colour and button after a change of gold.
    void Refresh();
    // Takes the next level if the gold covers it; reports the price and the new level.
    bool Purchase(double& spent, int& newLevel);
    // The row's buy action.
    void TryPurchase();

    // The description at a level: the effect in single precision, to three decimals.
    std::string DescriptionAt(int level) const;
    static double RoundedEffect(double effect);
};

}  // namespace lk
