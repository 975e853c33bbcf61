/*
 * Turns a save's figures into short text for the player, with play time cut to its largest units.
 */
#include "app/SaveTransferText.h"

#include "engine/core/Format.h"
#include "game/economy/CurrencyController.h"

#include <cmath>

namespace lk {

std::string PlayTimeText(double seconds) {
    // Negated so that NaN also stops here instead of reaching the integer cast.
    if (!(seconds >= 60)) return "under a minute";
    const long long minutes = static_cast<long long>(std::floor(seconds / 60));
    // 95400 s is 1590 minutes: 1 day, 26 % 24 = 2 hours and 30 minutes, shown as "1 d 2 h".
    const long long days = minutes / 1440, hours = minutes / 60 % 24, mins = minutes % 60;
    if (days > 0) return Format("{0} d {1} h", days, hours);
    if (hours > 0) return Format("{0} h {1} min", hours, mins);
    return Format("{0} min", mins);
}

std::string SaveSummaryText(const SaveSummary& s, const std::string& monsterName) {
    std::string out = s.zone > 0 ? Format("Zone {0}", s.zone) : std::string("Zone 1");
    if (s.highestMonster > 0) {
        out += Format(" · monster level {0}", s.highestMonster);
        if (!monsterName.empty()) out += " (" + monsterName + ")";
    }
    out += " · " + CurrencyController::FormatToString(s.gold) + " gold";
    out += " · " + CurrencyController::FormatToString(s.gems) + " gems";
    // A negative play time leaves this part out.
    if (s.playSeconds >= 0) out += " · played " + PlayTimeText(s.playSeconds);
    return out;
}

}  // namespace lk
