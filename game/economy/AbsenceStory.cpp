/*
 * Works out what changed while the player was away and puts it into short lines for display.
 * AbsenceMark::Take records the counters at one moment, and ToText and FromText carry that mark
 * through a string. On return, Gather takes a second mark, stores the differences and adds what
 * the board, the daily reward and the vault have waiting; Lines then words the result. Without a
 * usable earlier mark the comparisons are left out, while the rest is still told.
 */
#include "game/economy/AbsenceStory.h"

#include "engine/core/Format.h"
#include "engine/core/Parse.h"
#include "engine/core/Plural.h"
#include "engine/scene/GameContext.h"
#include "game/board/GameManager.h"
#include "game/board/MergeSlot.h"
#include "game/combat/ZoneManager.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/StatTracker.h"
#include "game/rewards/DailyReward.h"
#include "game/rewards/Vault.h"

#include <algorithm>
#include <cmath>

namespace lk {

// Needs both the statistics and the zones; if either is missing the mark stays unset, so its zeros
// are not mistaken for real counts.
AbsenceMark AbsenceMark::Take(GameContext& ctx) {
    AbsenceMark m;
    auto* stats = StatTracker::Instance(ctx);
    auto* zones = ZoneManager::Instance(ctx);
    if (!stats || !zones) return m;
    m.set = true;
    m.kills = stats->GetStat("killHunters");
    m.merges = stats->GetStat("merges");
    m.zone = zones->currentLevel;
    return m;
}

// Kills and merges are written without decimals: 1200 kills, 35 merges and level 4 give
// "1200|35|4". An unset mark becomes an empty text, which FromText reads back as unset.
std::string AbsenceMark::ToText() const {
    if (!set) return {};
    return Format("{0}|{1}|{2}", Format("{0:.0f}", kills), Format("{0:.0f}", merges), zone);
}

AbsenceMark AbsenceMark::FromText(const std::string& text) {
    AbsenceMark m;
    const size_t a = text.find('|');
    // If the first bar is missing, b takes over npos, so the one test below covers both bars. In
    // "1200|35|4" they stand at 4 and 7, and the parts are 1200, 35 and 4.
    const size_t b = a == std::string::npos ? a : text.find('|', a + 1);
    if (b == std::string::npos) return m;
    double kills = 0, merges = 0;
    int zone = 0;
    const std::string_view t(text);
    // Parsed into locals, so a text that fails halfway or holds a negative number leaves the mark
    // untouched and unset.
    if (!ParseDouble(t.substr(0, a), kills) || !ParseDouble(t.substr(a + 1, b - a - 1), merges) ||
        !ParseInt(t.substr(b + 1), zone) || kills < 0 || merges < 0 || zone < 0)
        return m;
    m.set = true;
    m.kills = kills;
    m.merges = merges;
    m.zone = zone;
    return m;
}

AbsenceStory AbsenceStory::Gather(GameContext& ctx, const AbsenceMark& from, double seconds, double gold) {
    AbsenceStory s;
    s.seconds = seconds;
    s.gold = gold;
    const AbsenceMark now = AbsenceMark::Take(ctx);
    if (from.set && now.set) {
        s.measured = true;
        // A prestige in between starts the zones again; the counts only ever grow.
        s.kills = std::max(0.0, now.kills - from.kills);
        s.merges = std::max(0.0, now.merges - from.merges);
        // Leaving at level 4 and returning at level 6 gives 2 zones passed; a level lower than
        // before gives 0, and Lines then says nothing about zones.
        s.zonesPassed = std::max(0, now.zone - from.zone);
    }
    s.zoneNow = now.zone + 1;
    if (auto* gm = GameManager::Instance(ctx)) {
        s.monstersOwed = gm->returnSpawnsOwed;
        s.monstersPlaced = gm->returnSpawnsPlaced;
        // The comparison adds 1 for a slot holding a gift and 0 for another.
        for (MergeSlot* slot : gm->AllSlots()) s.gifts += slot->State() == TileState::Gift;
    }
    if (auto* daily = DailyReward::Instance(ctx)) s.dailyReady = daily->CanClaimToday();
    if (auto* vault = Vault::Instance(ctx)) {
        s.vaultFull = vault->CanClaimAll();
        s.vaultGems = vault->gemsInVault;
    }
    return s;
}

std::vector<AbsenceStory::Line> AbsenceStory::Lines() const {
    std::vector<Line> out;
    auto number = [](double v) { return CurrencyController::FormatToString(v); };
    // The raw count chooses between singular and plural, while the formatted number is what gets
    // printed.
    if (measured && kills > 0)
        out.push_back({"sword", FormatCount("{1} {0|hunter|hunters} beaten", kills, number(kills))});
    if (measured && zonesPassed > 0)
        out.push_back({"star", FormatCount("Up {0} {0|zone|zones}, to zone {1}", zonesPassed, zoneNow)});
    if (monstersOwed > 0) {
        // With 5 owed and 3 placed the line reads "3 of 5 new monsters fit"; once all have found
        // room, only the arrivals are named.
        if (monstersPlaced >= monstersOwed)
            out.push_back({"plus", FormatCount("{1} new {0|monster|monsters} arrived", monstersPlaced,
                                               number(monstersPlaced))});
        else
            out.push_back({"plus", Format("{0} of {1} new monsters fit", number(monstersPlaced),
                                          number(monstersOwed))});
    }
    if (measured && merges > 0)
        out.push_back({"merge", FormatCount("{1} {0|merge|merges} made", merges, number(merges))});
    if (gifts > 0) out.push_back({"gift", FormatCount("{0} {0|gift waits|gifts wait} on the board", gifts)});
    if (dailyReady) out.push_back({"calendar", "Today's daily reward is ready"});
    if (vaultFull) out.push_back({"vault", Format("Your vault is full: {0} gems", number(vaultGems))});
    return out;
}

}  // namespace lk
