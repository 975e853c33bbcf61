/*
 * Turns the parsed stats.json and achievements.json into an EconomyContent and stops at the first
 * entry that breaks a rule, with a message naming its place. Statistics are read first, because
 * each achievement's id must be one of them. The readers append to the output as they go, so
 * ReadEconomyContent empties it before they run, and after a failure it may hold part of the
 * content.
 */
#include "game/economy/EconomyData.h"

#include "engine/data/ContentReader.h"
#include "game/art/GameIcons.h"

#include <cmath>
#include <set>

namespace lk {

using nlohmann::json;

namespace {

// Requirements, rewards and chests are parallel lists indexed by tier, so each list that is
// present must have exactly this many entries.
constexpr int kTiers = 3;

bool ReadStats(const json& root, EconomyContent& out, std::string& error) {
    ContentReader r("stats.json", root);
    const json& ids = r.Array(root, "ids", "");
    if (!r.Ok()) {
        error = r.Error();
        return false;
    }
    std::set<std::string> seen;
    for (size_t i = 0; i < ids.size(); ++i) {
        const std::string where = "stats.json: ids[" + std::to_string(i) + "]: ";
        if (!ids[i].is_string() || ids[i].get<std::string>().empty()) {
            error = where + "expected a statistic id (a text)";
            return false;
        }
        std::string id = ids[i].get<std::string>();
        // insert reports false in second when the id is already in the set: with kills, resets,
        // kills the message points at ids[2].
        if (!seen.insert(id).second) {
            error = where + "\"" + id + "\" is listed twice";
            return false;
        }
        out.statIds.push_back(id);
    }
    return true;
}

bool ReadAchievement(ContentReader& r, const json& o, const std::string& where,
                     const std::set<std::string>& stats, Achievement& a, std::string& error) {
    // Returns false itself, so a check can set the message and leave in one statement. A bad icon
    // in the third entry reads "achievements.json: achievements[2].icon: ...".
    auto fail = [&](const std::string& field, const std::string& what) {
        error = "achievements.json: " + where + "." + field + ": " + what;
        return false;
    };
    a.id = r.String(o, "id", where);
    a.format = r.String(o, "format", where);
    a.icon = r.String(o, "icon", where);
    if (!r.Ok()) {
        error = r.Error();
        return false;
    }
    // An achievement has no separate link to its statistic: its id is the statistic's id.
    if (!stats.count(a.id)) return fail("id", "\"" + a.id + "\" is not a statistic of stats.json");
    // The text must take the requirement as its one argument.
    if (!ShowsFormatArgument(a.format))
        return fail("format", "needs {0} where the requirement goes, and no width past 1000");
    if (!IsGameIcon(a.icon)) return fail("icon", "no icon named \"" + a.icon + "\"");

    const json& reqs = r.Array(o, "tierRequirements", where);
    const json& rewards = r.Array(o, "tierRewards", where);
    if (!r.Ok()) {
        error = r.Error();
        return false;
    }
    if (reqs.size() != kTiers)
        return fail("tierRequirements", "expected " + std::to_string(kTiers) + " tiers");
    if (rewards.size() != kTiers) return fail("tierRewards", "expected " + std::to_string(kTiers) + " tiers");
    for (size_t t = 0; t < reqs.size(); ++t) {
        const std::string field = "tierRequirements[" + std::to_string(t) + "]";
        if (!reqs[t].is_number()) return fail(field, "expected a number");
        double v = reqs[t].get<double>();
        // The finite test is needed beside the sign test, since a NaN compares false with
        // everything and would pass v <= 0.
        if (!std::isfinite(v) || v <= 0) return fail(field, "expected a number above 0");
        // Tiers must rise strictly: 10, 50, 50 fails at tierRequirements[2]. The t > 0 test comes
        // first because back() on an empty list is undefined.
        if (t > 0 && v <= a.tierRequirements.back()) return fail(field, "must be above the tier before it");
        a.tierRequirements.push_back(v);
    }
    for (size_t t = 0; t < rewards.size(); ++t) {
        const std::string field = "tierRewards[" + std::to_string(t) + "]";
        // The type is tested before the value is read, so 5.0 or a text is refused without a
        // conversion. The range, 1 to 1000000, is checked as long long, so the later conversion to
        // int can't overflow.
        if (!rewards[t].is_number_integer() || rewards[t].get<long long>() <= 0 ||
            rewards[t].get<long long>() > 1000000)
            return fail(field, "expected a whole number of gems above 0");
        a.tierRewards.push_back(rewards[t].get<int>());
    }
    // Optional: a chest of spirit cards that a tier gives beside its gems, -1 for none.
    if (o.contains("tierChests")) {
        // Without this key nothing is added to tierChests, so code that indexes it by tier can't
        // count on kTiers entries.
        const json& chests = o["tierChests"];
        if (!chests.is_array() || chests.size() != kTiers)
            return fail("tierChests", "expected " + std::to_string(kTiers) + " tiers");
        for (size_t t = 0; t < chests.size(); ++t) {
            const std::string field = "tierChests[" + std::to_string(t) + "]";
            // Only the range -1 to 1000 is checked here, not whether a chest with that index
            // exists.
            if (!chests[t].is_number_integer() || chests[t].get<long long>() < -1 ||
                chests[t].get<long long>() > 1000)
                return fail(field, "expected a chest's index, or -1 for none");
            a.tierChests.push_back(chests[t].get<int>());
        }
    }
    a.currentTier = 0;
    return true;
}

// Needs out.statIds filled already, so it runs after ReadStats.
bool ReadAchievements(const json& root, EconomyContent& out, std::string& error) {
    ContentReader r("achievements.json", root);
    const json& list = r.Array(root, "achievements", "");
    if (!r.Ok()) {
        error = r.Error();
        return false;
    }
    std::set<std::string> stats(out.statIds.begin(), out.statIds.end());
    std::set<std::string> seen;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = "achievements[" + std::to_string(i) + "]";
        Achievement a;
        if (!ReadAchievement(r, list[i], where, stats, a, error)) return false;
        // One statistic carries at most one achievement, with its three tiers.
        if (!seen.insert(a.id).second) {
            error = "achievements.json: " + where + ".id: \"" + a.id + "\" has an achievement already";
            return false;
        }
        // Stored only after every check has passed. Each round starts with a fresh Achievement, so
        // its tier lists begin empty.
        out.achievements.push_back(std::move(a));
    }
    return true;
}

}  // namespace

bool ReadEconomyContent(const json& stats, const json& achievements, EconomyContent& out,
                        std::string& error) {
    out = EconomyContent{};
    return ReadStats(stats, out, error) && ReadAchievements(achievements, out, error);
}

// Both files are loaded before either is checked, so a file that can't be loaded leaves out
// untouched.
bool LoadEconomyContent(const std::string& contentDir, EconomyContent& out, std::string& error) {
    json stats, achievements;
    if (!ContentReader::LoadFile(contentDir + "/stats.json", stats, error)) return false;
    if (!ContentReader::LoadFile(contentDir + "/achievements.json", achievements, error)) return false;
    return ReadEconomyContent(stats, achievements, out, error);
}

}  // namespace lk
