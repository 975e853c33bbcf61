#pragma once
#include "game/board/UpgradeType.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace lk {

// The spawn timer must stay above zero: 6 − level / 10 seconds.
inline constexpr int kMaxSpawnSpeedLevel = 59;

// The scene data of one upgrade.
struct UpgradeEntry {
    UpgradeType type = UpgradeType::SpawnLevel;
    std::string title;
    std::string descriptionFormat;
    std::string localisationID;
    std::string icon;
    int maxLevel = 1;  // for the spawn level, replaced by the world's highest monster on load
};

// All five, in type order.
struct UpgradeContent {
    std::vector<UpgradeEntry> upgrades;
};

// Reads upgrades.json from the content folder. False with a message naming the file and the
// field when anything is missing or wrong.
bool LoadUpgradeContent(const std::string& contentDir, UpgradeContent& out, std::string& error);
bool ReadUpgradeContent(const nlohmann::json& root, UpgradeContent& out, std::string& error);

// "SpawnLevel", "SpawnSpeed", ... as content spells them.
const char* UpgradeTypeName(UpgradeType type);

}  // namespace lk
