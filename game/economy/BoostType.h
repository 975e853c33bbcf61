#pragma once
#include <string>

namespace lk {

enum class BoostType { Damage = 0, SpawnSpeed = 1, Income = 2, AttackSpeed = 3, SpawnLevel = 4 };
enum class BoostState { Waiting = 0, Available = 1, Active = 2 };

inline constexpr int kBoostTypeCount = 5;
// "Damage", "SpawnSpeed", ... as content spells them.
const char* BoostTypeName(BoostType type);
bool BoostTypeFromName(const std::string& name, BoostType& out);

}  // namespace lk
