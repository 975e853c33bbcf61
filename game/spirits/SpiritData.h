#pragma once
#include "game/economy/BoostData.h"
#include "game/spirits/ForestSpirit.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace lk {

// The authored spirits of content/spirits.json, in index order (the index is a spirit's identity
// in the save file and the slots).
struct SpiritContent {
    std::vector<ForestSpirit> spirits;
};

inline constexpr int kMostSpiritLevels = 12;  // magnitudes a spirit may have

// Reads spirits.json with the receivers content may name given by the caller. False with a
// message naming the file and the field when anything is missing or wrong.
bool ReadSpiritContent(const nlohmann::json& root, SpiritContent& out, std::string& error,
                       const ReceiverCheck& knownReceiver);
// The tier of a name ("Rare"); false when it names none.
bool TierFromName(const std::string& name, Tier& out);

}  // namespace lk
