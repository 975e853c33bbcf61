#pragma once
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace lk {

// One receiver an item's purchase runs: given the item's magnitude, or a fixed value of its own.
struct StoreReward {
    std::string action;
    bool hasValue = false;
    float value = 0;
};

// How an item's description shows its magnitude: not at all, or as the text of a callback.
enum class StoreFormat { None, Number, HoursOfGold, ChestCards };

struct StoreOptionData {
    std::string optionID;
    std::string optionName;
    std::string displayText;
    StoreFormat format = StoreFormat::None;
    std::vector<StoreReward> purchaseEvent;
    int magnitude = 0;
    int gemCost = 0;
    std::string displayImage;
};

struct StoreCategoryData {
    std::string categoryName;
    std::vector<StoreOptionData> storeOptions;
    // When set, the category's receivers replace its items' own.
    std::vector<StoreReward> purchaseEvent;
};

// The special offer at the top of the store for a new game's first day.
struct StoreOfferData {
    std::string title;
    std::string subtitle;
    StoreOptionData option;
};

struct StoreContent {
    StoreOfferData offer;
    std::vector<StoreCategoryData> categories;
};

// Prices and magnitudes stay in these bounds: a price shows in a row, a magnitude is hours,
// minutes or a count that a receiver takes.
inline constexpr int kMaxGemCost = 1000000;
inline constexpr int kMaxStoreMagnitude = 100000;

// Reads store.json. `knownReceiver` tells the receivers content may name (the game's bindings);
// `chestCount` is how many chests there are, for items that give one.
bool ReadStoreContent(const nlohmann::json& root, StoreContent& out, std::string& error,
                      const std::function<bool(const std::string&)>& knownReceiver, int chestCount);

}  // namespace lk
