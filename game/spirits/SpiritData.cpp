/*
 * Turns the parsed JSON of the spirits into ForestSpirit records, or refuses it with a message
 * naming the file, the entry and the field. ReadSpiritContent walks the list and hands each entry
 * to ReadSpirit, which reads the fields first and checks their values afterwards. The first error
 * ends the whole read. The result is built aside and moved to the caller at the end, so a failed
 * read leaves the caller's content as it was.
 */
#include "game/spirits/SpiritData.h"

#include "engine/data/ContentReader.h"
#include "game/art/GameIcons.h"
#include "game/board/CatalogueData.h"

#include <cmath>
#include <set>

namespace lk {

using nlohmann::json;

namespace {

constexpr const char* kFile = "spirits.json";
// The order must match the Tier enum, because TierFromName casts the index: "Rare" becomes value
// 2.
constexpr const char* kTierNames[] = {"Common", "Uncommon", "Rare", "Epic", "Legendary"};

bool ReadSpirit(ContentReader& r, const json& j, const std::string& where, ForestSpirit& s,
                std::string& error, const ReceiverCheck& knownReceiver) {
    // Returns false itself, so a check can report and leave in one statement. A bad tier in the
    // fourth entry starts "spirits.json: spirits[3].tier: ".
    auto fail = [&](const std::string& field, const std::string& what) {
        error = std::string(kFile) + ": " + where + "." + field + ": " + what;
        return false;
    };
    s.spiritName = r.String(j, "name", where);
    const std::string tier = r.String(j, "tier", where);
    s.probability = r.Number(j, "weight", where);
    const json& magnitudes = r.Array(j, "magnitudes", where);
    s.defaultMagnitude = r.Number(j, "defaultMagnitude", where);
    s.descriptionFormat = r.String(j, "description", where);
    s.shortDescription = r.String(j, "shortDescription", where);
    s.spiritIcon = r.String(j, "icon", where);
    const std::string colour = r.String(j, "colour", where);
    s.look = r.String(j, "look", where);
    s.receiver = r.String(j, "receiver", where);
    if (j.contains("homeFlag")) s.homeFlag = r.String(j, "homeFlag", where);
    // Asked once after all the reads. The checks below, and the use of the magnitudes array, count
    // on every field having been read.
    if (!r.Ok()) {
        error = r.Error();
        return false;
    }
    if (s.spiritName.empty() || s.spiritName.size() > 24)
        return fail("name", "expected a name of 1 to 24 characters");
    if (!TierFromName(tier, s.tier))
        return fail("tier", "\"" + tier + "\" is none of Common, Uncommon, Rare, Epic, Legendary");
    // Written as a negation so that NaN, which fails every comparison, is refused too. Zero is
    // allowed.
    if (!(s.probability >= 0) || !std::isfinite(s.probability) || s.probability > 1e6f)
        return fail("weight", "expected a weight from 0 to 1000000");
    if (magnitudes.empty() || magnitudes.size() > static_cast<size_t>(kMostSpiritLevels))
        return fail("magnitudes", "expected 1 to " + std::to_string(kMostSpiritLevels) + " levels");
    for (size_t i = 0; i < magnitudes.size(); ++i) {
        const std::string field = "magnitudes[" + std::to_string(i) + "]";
        // The type test comes first, because get<double> throws on a string. The range is tested
        // as a double, before the value is narrowed to float.
        if (!magnitudes[i].is_number() || !std::isfinite(magnitudes[i].get<double>()) ||
            std::fabs(magnitudes[i].get<double>()) > 1e6)
            return fail(field, "expected a percentage from -1000000 to 1000000");
        s.magnitudes.push_back(magnitudes[i].get<float>());
    }
    if (!std::isfinite(s.defaultMagnitude) || std::fabs(s.defaultMagnitude) > 1e6f)
        return fail("defaultMagnitude", "expected a percentage from -1000000 to 1000000");
    if (!ShowsFormatArgument(s.descriptionFormat))
        return fail("description", "must show the magnitude as {0}");
    if (!ShowsFormatArgument(s.shortDescription))
        return fail("shortDescription", "must show the magnitude as {0}");
    if (!IsGameIcon(s.spiritIcon)) return fail("icon", "no icon named \"" + s.spiritIcon + "\"");
    if (!ParseHexColor(colour, s.spiritColour)) return fail("colour", "expected #rrggbb");
    if (s.look.empty() || s.look.size() > 64)
        return fail("look", "expected a look's id of 1 to 64 characters");
    // A flag that is given must not be empty, since an empty homeFlag means elsewhere that the
    // spirit has none.
    if (j.contains("homeFlag") && (s.homeFlag.empty() || s.homeFlag.size() > 64))
        return fail("homeFlag", "expected a flag's name of 1 to 64 characters");
    // Calling an empty std::function would throw, so without a check every receiver is refused.
    if (!knownReceiver || !knownReceiver(s.receiver))
        return fail("receiver", "no receiver named \"" + s.receiver + "\"");
    // Resistance is the share of each hit taken away: 100% or more would make monsters unhurt.
    if (s.receiver == "CombatManager.SetResistance") {
        // Both ends are excluded: 99.5 passes, while 100 and -100 fail. The default magnitude is
        // held to the same limits.
        for (size_t i = 0; i < s.magnitudes.size(); ++i)
            if (!(s.magnitudes[i] < 100) || !(s.magnitudes[i] > -100))
                return fail("magnitudes[" + std::to_string(i) + "]",
                            "a resistance must stay between -100 and 100");
        if (!(s.defaultMagnitude < 100) || !(s.defaultMagnitude > -100))
            return fail("defaultMagnitude", "a resistance must stay between -100 and 100");
    }
    return true;
}

}  // namespace

// Matches the exact spelling, capitals included; out is left untouched when nothing matches.
bool TierFromName(const std::string& name, Tier& out) {
    for (size_t i = 0; i < std::size(kTierNames); ++i)
        if (name == kTierNames[i]) {
            out = static_cast<Tier>(i);
            return true;
        }
    return false;
}

bool ReadSpiritContent(const json& root, SpiritContent& out, std::string& error,
                       const ReceiverCheck& knownReceiver) {
    ContentReader r(kFile, root);
    const json& list = r.Array(root, "spirits", "");
    if (!r.Ok()) {
        error = r.Error();
        return false;
    }
    if (list.empty() || list.size() > 64) {
        error = std::string(kFile) + ": spirits: expected 1 to 64 spirits";
        return false;
    }
    SpiritContent content;
    std::set<std::string> names;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = "spirits[" + std::to_string(i) + "]";
        ForestSpirit s;
        if (!ReadSpirit(r, list[i], where, s, error, knownReceiver)) return false;
        // insert reports false when the name is already there. Names differing only in capitals
        // count as two.
        if (!names.insert(s.spiritName).second) {
            error = std::string(kFile) + ": " + where + ".name: \"" + s.spiritName + "\" is given twice";
            return false;
        }
        // Keeps the file's order, which gives each spirit its index; an entry put in the middle
        // would shift all those after it.
        content.spirits.push_back(std::move(s));
    }
    out = std::move(content);
    return true;
}

}  // namespace lk
