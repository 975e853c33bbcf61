#include "game/economy/Upgrade.h"

#include "engine/core/Plural.h"
#include "engine/core/Format.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/UpgradeManager.h"
#include "game/economy/UpgradeSlot.h"

#include <algorithm>
#include <cmath>

namespace lk {

double Upgrade::Price() const {
    return manager ? manager->CostOf(upgradeType, currentLevel) : 0;
}

bool Upgrade::CanAfford() const {
    return manager && manager->Gold() >= Price();
}

double Upgrade::RoundedEffect(double effect) {
    const float scaled = static_cast<float>(effect) * 1000.0f;
    // nearbyint rounds halves to even under the default rounding mode.
    return std::nearbyint(static_cast<double>(scaled)) / 1000.0;
}

std::string Upgrade::DescriptionAt(int level) const {
    return FormatCount(descriptionFormat,
                       RoundedEffect(UpgradeManager::GetEffectAtLevel(upgradeType, level)));
}

void Upgrade::SetLevel(int level) {
    // A negative level can only come from a damaged file; it reads as none bought.
    level = std::max(0, level);
    currentLevel = std::min(level, maxLevel);
    if (!slot) return;
    const double price = Price();
    const bool maximal = IsMaxLevel();
    // The row tells what buying gives; a finished upgrade says so with what it does now.
    const std::string description =
        maximal ? "Fully upgraded: " + DescriptionAt(level) : "Next: " + DescriptionAt(level + 1);
    slot->Setup(title, description,
                Format("Level {0}", CurrencyController::FormatToString(static_cast<double>(level) + 1)),
                price, maximal, manager ? manager->Gold() : 0, upgradeType, [this] { TryPurchase(); });
}

void Upgrade::Refresh() {
    if (slot) slot->UpdateCost(Price(), IsMaxLevel(), manager ? manager->Gold() : 0);
}

bool Upgrade::Purchase(double& spent, int& newLevel) {
    const double price = Price();
    if (manager && manager->Gold() >= price) {
        SetLevel(currentLevel + 1);
        spent = price;
        newLevel = currentLevel;
        return true;
    }
    spent = 0;
    newLevel = currentLevel;
    return false;
}

void Upgrade::TryPurchase() {
    if (!manager) return;
    if (manager->PurchaseUpgrade(upgradeType) && !IsMaxLevel() && slot) slot->PlayUpgrade();
}

}  // namespace lk
