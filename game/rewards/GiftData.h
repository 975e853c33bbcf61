#pragma once
#include "game/economy/CurrencyController.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace lk {

// A present's reward: a receiver of the game's bindings and the value it is sent.
struct GiftTrigger {
    std::string action;
    float value = 0;
};

// One present a gift tile may hold: what the free screen shows and what claiming it grants.
struct Gift {
    Description boostDescription;
    std::string boostSprite;
    GiftTrigger boostTrigger;
};

struct GiftContent {
    std::vector<Gift> gifts;
    float minTime = 600, maxTime = 1200;  // seconds between gifts, before the stretch
};

// Reads gifts.json. `knownReceiver` tells the receivers content may name (the game's bindings);
// `chestCount` is how many chests there are, for gifts that give one.
bool ReadGiftContent(const nlohmann::json& root, GiftContent& out, std::string& error,
                     const std::function<bool(const std::string&)>& knownReceiver, int chestCount);

// The receiver a gift names to hand out a chest, its value the chest's index.
inline constexpr const char* kOpenChestAction = "ChestManager.OpenChest";

}  // namespace lk
