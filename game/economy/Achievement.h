#pragma once
#include "engine/core/Format.h"
#include "game/economy/CurrencyController.h"

#include <string>
#include <vector>

namespace lk {

// A tiered goal on one statistic of the same id: each tier's requirement reached pays its gems
// once and opens the next tier.
struct Achievement {
    std::string id;      // also the statistic it watches
    std::string format;  // "Merge {0} monsters": {0} is the requirement
    std::vector<double> tierRequirements;
    std::vector<int> tierRewards;
    std::vector<int> tierChests;  // a chest a tier also gives, -1 for none; empty for no chests
    int currentTier = 0;          // tiers collected
    std::string icon;

    const std::string& StatID() const { return id; }
    bool IsMax() const { return currentTier >= static_cast<int>(tierRequirements.size()); }

    // Past the last tier both read the last one.
    double GetReqAtTier(int tier) const { return At(tierRequirements, tier, 0.0); }
    int GetRewardAtTier(int tier) const { return At(tierRewards, tier, 0); }
    int GetChestAtTier(int tier) const { return At(tierChests, tier, -1); }
    std::string GetFormattedTextAtTier(int tier) const {
        return Format(format, CurrencyController::FormatToString(GetReqAtTier(tier)));
    }
    bool GetHasEnoughForNext(double value) const { return !IsMax() && value >= GetReqAtTier(currentTier); }

  private:
    template <class T>
    static T At(const std::vector<T>& v, int tier, T none) {
        if (v.empty()) return none;
        if (tier < 0) tier = 0;
        return v[std::min<size_t>(static_cast<size_t>(tier), v.size() - 1)];
    }
};

}  // namespace lk
