#pragma once
#include "persistence/SaveTransfer.h"

#include <string>

namespace lk {

// "3 h 20 min", "2 d 5 h", "12 min", "under a minute".
std::string PlayTimeText(double seconds);
// One line of what a save holds: "Zone 7 · monster level 12 · 3.70k gold · 43 gems · played 26 h 30 min".
// `monsterName`, when given, follows the level in brackets.
std::string SaveSummaryText(const SaveSummary& summary, const std::string& monsterName = "");

}  // namespace lk
