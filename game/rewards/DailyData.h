#pragma once
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace lk {

// One grant of a daily reward: a receiver of the game's bindings and the value it is sent.
struct DailyGrant {
    std::string action;
    float value = 0;
};

// One day of the daily reward's cycle: what its tile and popup show and what claiming it grants.
struct DailyRewardItem {
    std::string title;
    bool localiseTitle = false;
    bool formatTitle = false;
    std::string titleFormat;
    std::string description;
    bool formatDescription = false;
    std::string format;
    // Worked out when shown (gold that grows with the income), in place of `format`; optional.
    std::function<std::string()> formatGetter;
    std::string sprite;
    std::vector<DailyGrant> onClaimAction;
    float scaleFactor = 1;
};

struct DailyContent {
    std::vector<DailyRewardItem> rewards;
};

// The shortest and longest cycles the calendar lays out.
inline constexpr int kMinDailyDays = 7;
inline constexpr int kMaxDailyDays = 14;

// Reads daily.json. `knownReceiver` tells the receivers content may name (the game's bindings);
// `chestCount` is how many chests there are, for days that give one.
bool ReadDailyContent(const nlohmann::json& root, DailyContent& out, std::string& error,
                      const std::function<bool(const std::string&)>& knownReceiver, int chestCount);

}  // namespace lk
