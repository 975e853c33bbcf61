/*
 * Holds the table of known save keys and answers questions about it: which row a concrete key
 * falls under, and whether a value has the kind that row gives. A lookup walks the table from the
 * top and tests the key against each pattern until one fits. The kind check then works on the
 * value alone, so callers find the row first and pass its kind on. Nothing here changes a save;
 * the results only describe it.
 */
#include "persistence/SaveKeys.h"

namespace lk {

// A new saved key needs a row here, or SaveManager::CheckKeys warns about it. Rows that give three
// values take the default written = true.
const std::vector<SaveKeyInfo>& SaveKeyIndex() {
    using K = SaveKind;
    // Built once, on the first call, and constant from then on, so pointers to its rows stay valid
    // until the program's static objects are destroyed.
    static const std::vector<SaveKeyInfo> index = {
        {"timeLeft", K::Date, "SaveManager"},
        {"gold", K::Double, "CurrencyController"},
        {"totalGold", K::Double, "CurrencyController"},
        {"prestige", K::Double, "CurrencyController"},
        {"totalThisRound", K::Double, "CurrencyController"},
        {"diamonds", K::Double, "CurrencyController"},
        {"timesReset", K::Int, "CurrencyController"},
        {"w#_spawnLevel", K::Int, "UpgradeManager"},
        {"w#_speedLevel", K::Int, "UpgradeManager"},
        {"w#_gemLevel", K::Int, "UpgradeManager"},
        {"w#_doubleLevel", K::Int, "UpgradeManager"},
        {"w#_boostLevel", K::Int, "UpgradeManager"},
        {"superCooldown", K::Int, "BoostManager"},
        {"freeSupers", K::Int, "BoostManager"},
        {"boostsUnlocked", K::Int, "BoostManager"},
        // The boost running when the game last saved, so a restart resumes it.
        {"boostType", K::Int, "BoostManager"},
        {"boostMagnitude", K::Double, "BoostManager"},
        {"boostDuration", K::Double, "BoostManager"},
        {"boostEnd", K::Date, "BoostManager"},
        {"boostHyper", K::Bool, "BoostManager"},
        {"doubleTime", K::Date, "BonusManager"},
        {"autoTime", K::Date, "BonusManager"},
        {"autoToggle", K::Bool, "BonusManager"},
        {"mergeAttack", K::Bool, "BonusManager"},
        {"ach*", K::Int, "AchievementManager"},
        {"stat_*", K::Double, "StatTracker"},
        {"tenClaimTime", K::Date, "Vault"},
        {"today", K::Date, "Vault"},
        {"vaultGems", K::Int, "Vault"},
        {"claimsToday", K::Int, "Vault"},
        {"gemsToday", K::Int, "Vault"},
        {"vaultClaims", K::Int, "Vault"},
        {"hasReminded", K::Bool, "Vault"},
        {"lastClaim", K::Int, "DailyReward"},
        {"claimTime", K::Date, "DailyReward"},
        {"offerClaim", K::Bool, "LimitedTimeOffer"},
        {"offerEnd", K::Date, "LimitedTimeOffer"},
        {"cheatCodes", K::String, "CheatCodes"},
        {"devMode", K::Int, "CheatCodes"},
        {"w#_levelData", K::String, "GameManager"},
        {"w#_highestReached", K::Int, "GameManager"},
        {"globalMult", K::Double, "GameManager"},
        {"startTime", K::Date, "GameManager"},
        {"offlineMerge", K::Bool, "GameManager", false},
        {"starterEnd", K::Date, "GameManager", false},
        {"highestDefeated", K::Int, "EnemyManager"},
        {"zone", K::Int, "ZoneManager"},
        {"zoneKills", K::Int, "ZoneManager"},
        {"spirit#_lvl", K::Int, "ForestSpiritManager"},
        {"spirit#_cards", K::Int, "ForestSpiritManager"},
        {"spirit_slot#", K::Int, "ForestSpiritManager"},
        // Chest cards not yet drawn when the game saved ("kind:drawn,..."), opened again on the next start.
        {"chestsOwed", K::String, "ChestManager"},
        {"mergeToInfect", K::Int, "InfectedGameManager"},
        {"infectLvl", K::Int, "InfectedGameManager"},
        {"infectXp", K::Double, "InfectedGameManager"},
        {"infectTut", K::Bool, "InfectedGameManager"},
        {"infectOwed", K::String, "InfectedGameManager"},
        {"tutCompleted", K::Bool, "BasicTutorialManager"},
        {"background", K::Int, "BackgroundManager"},
        {"backgroundQueue", K::String, "BackgroundManager"},
        {"hasRated", K::Bool, "FeedbackUI"},
        // Gold shown on the welcome-back screen and not yet collected when the game last saved.
        {"awayPending", K::Double, "TimeSinceAwayHandler"},
        // Kills, merges and zone when the game last saved ("kills|merges|zone"): the welcome-back
        // card tells what changed since.
        {"awayMark", K::String, "TimeSinceAwayHandler"},
    };
    return index;
}

// Walks pattern and key together without backtracking, k being the next unread character of the
// key. For "w#_gemLevel" and "w12_gemLevel", "w" matches, "#" takes "12", and the rest matches
// character by character up to the end.
bool SaveKeyMatches(const char* pattern, const std::string& key) {
    size_t k = 0;
    for (const char* p = pattern; *p; ++p) {
        // A star is accepted only as the pattern's last character and needs at least one character
        // left: "ach*" takes "ach7" but not "ach".
        if (*p == '*') return p[1] == '\0' && k < key.size();
        if (*p == '#') {
            // The number takes every digit in a row, so a pattern with a digit right after "#"
            // could never match.
            const size_t start = k;
            while (k < key.size() && key[k] >= '0' && key[k] <= '9') ++k;
            // At least one digit is required: "w_gemLevel" does not fall under "w#_gemLevel".
            if (k == start) return false;
            continue;
        }
        if (k >= key.size() || key[k] != *p) return false;
        ++k;
    }
    // The key must be used up as well; otherwise "goldRush" would pass as "gold".
    return k == key.size();
}

// The first matching row wins, so an exact key that also fits a "*" pattern must stand above that
// pattern to be found.
const SaveKeyInfo* FindSaveKey(const std::string& key) {
    for (const auto& info : SaveKeyIndex())
        if (SaveKeyMatches(info.pattern, key)) return &info;
    return nullptr;
}

// Compares the stored alternative exactly, with no conversion. An int under a Double key fails
// here, although SaveDataWrapper's double read accepts it.
bool IsOfKind(const SaveValue& value, SaveKind kind) {
    switch (kind) {
        case SaveKind::Int:
            return std::holds_alternative<int32_t>(value);
        case SaveKind::Bool:
            return std::holds_alternative<bool>(value);
        case SaveKind::Double:
            return std::holds_alternative<double>(value);
        case SaveKind::String:
            return std::holds_alternative<std::string>(value);
        // A date has no alternative of its own in SaveValue, so it must be a string that also
        // parses; the parsed time is thrown away.
        case SaveKind::Date: {
            const std::string* s = std::get_if<std::string>(&value);
            DateTime t;
            return s && DateTime::FromText(*s, t);
        }
    }
    // Reached only by a value outside the enum. With no default case, compilers that check enum
    // switches can point out a new SaveKind not handled above.
    return false;
}

// Tells dates from strings, which SaveKindName cannot: a malformed date is reported as written as
// "string" where the index has "date".
const char* SaveKindText(SaveKind kind) {
    switch (kind) {
        case SaveKind::Int:
            return "int";
        case SaveKind::Bool:
            return "bool";
        case SaveKind::Double:
            return "double";
        case SaveKind::String:
            return "string";
        case SaveKind::Date:
            return "date";
    }
    return "?";
}

}  // namespace lk
