/*
 * Translates between BoostType values and their content names through one table, indexed by the
 * enum's number, so the table's order must match the enum.
 */
#include "game/economy/BoostType.h"

namespace lk {

namespace {
const char* const kTypeNames[kBoostTypeCount] = {"Damage", "SpawnSpeed", "Income", "AttackSpeed",
                                                 "SpawnLevel"};
}  // namespace

const char* BoostTypeName(BoostType type) {
    const int i = static_cast<int>(type);
    return i >= 0 && i < kBoostTypeCount ? kTypeNames[i] : "?";
}

bool BoostTypeFromName(const std::string& name, BoostType& out) {
    for (int i = 0; i < kBoostTypeCount; ++i)
        if (name == kTypeNames[i]) {
            out = static_cast<BoostType>(i);
            return true;
        }
    // An unknown name, including one in different case, leaves out unchanged.
    return false;
}

}  // namespace lk
