#pragma once
#include "game/looks/LookBook.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace lk {

// Readers of content/looks/. Never throw; on failure `error` names the file and the field, e.g.
// "looks/hunters.json: tiers[3].metal: expected #rrggbb", and `out` is left as it was.
bool ReadMonsterLooks(const nlohmann::json& root, MonsterLooks& out, std::string& error);
bool ReadHunterLooks(const nlohmann::json& root, HunterLooks& out, std::string& error);
bool ReadEffectLooks(const nlohmann::json& root, EffectLooks& out, std::string& error);
bool ReadSpiritLooks(const nlohmann::json& root, SpiritLooks& out, std::string& error);
// All four files of contentDir/looks.
bool LoadLookBook(const std::string& contentDir, LookBook& out, std::string& error);

}  // namespace lk
