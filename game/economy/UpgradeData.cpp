/*
 * Turns upgrades.json into one entry for each upgrade type, or into a message about the first
 * problem found. LoadUpgradeContent parses the file and hands the root to ReadUpgradeContent,
 * which checks each item and stores it at the index of its type, so the order in the file doesn't
 * matter. The result is handed over only after the whole list has passed.
 */
#include "game/economy/UpgradeData.h"

#include "engine/data/ContentReader.h"
#include "game/art/GameIcons.h"

#include <set>

namespace lk {

using nlohmann::json;

namespace {

// The order must match the values of UpgradeType, because the index is cast to the type and back.
const char* const kTypeNames[] = {"SpawnLevel", "SpawnSpeed", "GemChance", "DoubleSpawn", "SpawnHigher"};

bool TypeFromName(const std::string& name, UpgradeType& out) {
    for (int i = 0; i < kUpgradeTypeCount; ++i)
        if (name == kTypeNames[i]) {
            out = static_cast<UpgradeType>(i);
            return true;
        }
    return false;
}

}  // namespace

const char* UpgradeTypeName(UpgradeType type) {
    const int i = static_cast<int>(type);
    // A value outside the enum gives "?" instead of reading past the table.
    return i >= 0 && i < kUpgradeTypeCount ? kTypeNames[i] : "?";
}

bool ReadUpgradeContent(const json& root, UpgradeContent& out, std::string& error) {
    // Emptied first, so a failed read leaves no entries from an earlier one.
    out = UpgradeContent{};
    ContentReader r("upgrades.json", root);
    const json& list = r.Array(root, "upgrades", "");
    if (!r.Ok()) {
        error = r.Error();
        return false;
    }
    std::vector<UpgradeEntry> byType(kUpgradeTypeCount);
    std::set<int> seen;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = "upgrades[" + std::to_string(i) + "]";
        // Returns false so that a check can set the message and leave in one statement.
        auto fail = [&](const std::string& field, const std::string& what) {
            error = "upgrades.json: " + where + "." + field + ": " + what;
            return false;
        };
        UpgradeEntry e;
        const std::string type = r.String(list[i], "type", where);
        e.title = r.String(list[i], "title", where);
        e.descriptionFormat = r.String(list[i], "description", where);
        e.localisationID = r.String(list[i], "localisationID", where);
        e.icon = r.String(list[i], "icon", where);
        e.maxLevel = r.Int(list[i], "maxLevel", where);
        // Checked before any value is used, so the tests below work on fields that were really
        // read.
        if (!r.Ok()) {
            error = r.Error();
            return false;
        }
        if (!TypeFromName(type, e.type))
            return fail(
                "type",
                "\"" + type + "\" is none of SpawnLevel, SpawnSpeed, GemChance, DoubleSpawn, SpawnHigher");
        // insert reports false for a type already in the set, which catches a duplicate before it
        // overwrites the first entry.
        if (!seen.insert(static_cast<int>(e.type)).second)
            return fail("type", "\"" + type + "\" is listed twice");
        if (e.title.empty()) return fail("title", "must not be empty");
        // The text must take the effect as its one argument.
        if (!ShowsFormatArgument(e.descriptionFormat))
            return fail("description", "needs {0} where the effect goes, and no width past 1000");
        if (!IsGameIcon(e.icon)) return fail("icon", "no icon named \"" + e.icon + "\"");
        if (e.maxLevel < 1) return fail("maxLevel", "expected a whole number above 0");
        // Level 59 leaves 6 - 5.9 = 0.1 seconds between spawns; level 60 would leave none.
        if (e.type == UpgradeType::SpawnSpeed && e.maxLevel > kMaxSpawnSpeedLevel)
            return fail("maxLevel", "at most " + std::to_string(kMaxSpawnSpeedLevel) +
                                        ", or the spawn timer would reach zero");
        byType[static_cast<int>(e.type)] = std::move(e);
    }
    // Unknown and repeated types have already failed, so a smaller set can only mean a missing
    // type. The loop names the first one.
    if (seen.size() != static_cast<size_t>(kUpgradeTypeCount)) {
        for (int i = 0; i < kUpgradeTypeCount; ++i)
            if (!seen.count(i)) {
                error = std::string("upgrades.json: upgrades: \"") + kTypeNames[i] + "\" is missing";
                return false;
            }
    }
    out.upgrades = std::move(byType);
    return true;
}

bool LoadUpgradeContent(const std::string& contentDir, UpgradeContent& out, std::string& error) {
    json root;
    if (!ContentReader::LoadFile(contentDir + "/upgrades.json", root, error)) return false;
    return ReadUpgradeContent(root, out, error);
}

}  // namespace lk
