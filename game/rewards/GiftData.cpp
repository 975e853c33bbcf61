/*
 * Turns the parsed gift list into a GiftContent and refuses the whole file at the first thing that
 * does not hold. The gaps between gifts are settled first, then each gift is read into a local
 * Gift, checked, and only then appended. Shape errors come from the ContentReader and are picked
 * up through its Ok state; rules about meaning, such as known icons, known receivers and index
 * ranges, are checked here. What a trigger's value may be depends on the receiver the gift names.
 */
#include "game/rewards/GiftData.h"

#include "engine/data/ContentReader.h"
#include "game/art/GameIcons.h"
#include "game/economy/BoostType.h"

#include <cmath>

namespace lk {

using nlohmann::json;

namespace {

constexpr const char* kFile = "gifts.json";
// Gifts that start a boost name it by its type's number.
constexpr const char* kFreeBoostAction = "BoostManager.ActivateFreeBoost";

// Tells whether a number from the file can serve as an index below count. With a count of 3, 2
// passes, 2.5 fails the floor test and 3 fails the upper bound; NaN fails the first comparison.
bool IsIndex(float v, int count) {
    return v >= 0 && v < static_cast<float>(count) && std::floor(v) == v;
}

}  // namespace

bool ReadGiftContent(const json& root, GiftContent& out, std::string& error,
                     const std::function<bool(const std::string&)>& knownReceiver, int chestCount) {
    // Old content is dropped before anything is checked, and gifts are appended as they pass. If
    // gifts[2] is bad, out still holds the first two, so use it only when the result is true.
    out = GiftContent{};
    ContentReader r(kFile, root);
    auto failAt = [&](const std::string& where, const std::string& what) {
        error = std::string(kFile) + ": " + where + ": " + what;
        return false;
    };
    // The gaps between gifts; the scene's usual ones when the file leaves them out.
    for (auto [field, into] : {std::pair{"minTime", &out.minTime}, std::pair{"maxTime", &out.maxTime}}) {
        // The contains test also protects the lookups below: on a const json, operator[] must not
        // be given a missing key.
        if (!root.is_object() || !root.contains(field)) continue;
        if (!root[field].is_number()) return failAt(field, "expected seconds");
        const double v = root[field].get<double>();
        // Written as a negated comparison so that NaN is refused too; 1 and 86400 themselves pass.
        if (!(v >= 1) || v > 86400) return failAt(field, "expected 1 to 86400 seconds");
        *into = static_cast<float>(v);
    }
    // Compared after both fields are settled, since one may be a default: a file giving only a
    // minTime of 1500 fails against the usual 1200.
    if (out.maxTime < out.minTime) return failAt("maxTime", "must not be below minTime");
    const json& list = r.Array(root, "gifts", "");
    if (!r.Ok()) {
        error = r.Error();
        return false;
    }
    if (list.empty()) return failAt("gifts", "needs at least one gift");
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = "gifts[" + std::to_string(i) + "]";
        Gift g;
        const json& desc = r.Object(list[i], "boostDescription", where);
        g.boostDescription.body = r.String(desc, "body", where + ".boostDescription");
        g.boostDescription.longDescription = r.String(desc, "longDescription", where + ".boostDescription");
        g.boostSprite = r.String(list[i], "boostSprite", where);
        const json& trigger = r.Object(list[i], "boostTrigger", where);
        g.boostTrigger.action = r.String(trigger, "action", where + ".boostTrigger");
        g.boostTrigger.value = r.Number(trigger, "value", where + ".boostTrigger");
        // Must come before the checks below, which take the strings and the number as properly
        // read.
        if (!r.Ok()) {
            error = r.Error();
            return false;
        }
        if (g.boostDescription.body.empty())
            return failAt(where + ".boostDescription.body", "must not be empty");
        if (!IsGameIcon(g.boostSprite))
            return failAt(where + ".boostSprite", "no icon named \"" + g.boostSprite + "\"");
        const std::string& action = g.boostTrigger.action;
        // Calling an empty std::function throws, so it is tested first; without a lookup no gift
        // is accepted.
        if (!knownReceiver || !knownReceiver(action))
            return failAt(where + ".boostTrigger.action", "no receiver named \"" + action + "\"");
        if (action == kOpenChestAction) {
            if (!IsIndex(g.boostTrigger.value, chestCount))
                return failAt(where + ".boostTrigger.value",
                              "expected a chest's index, 0 to " + std::to_string(chestCount - 1));
            // A chest gift's texts may show the chest's card count as {0}.
            for (auto [field, text] : {std::pair{"body", &g.boostDescription.body},
                                       std::pair{"longDescription", &g.boostDescription.longDescription}})
                if (text->find('{') != std::string::npos && !ShowsFormatArgument(*text))
                    return failAt(where + ".boostDescription." + field,
                                  "a field other than {0}, or one too wide");
        }
        if (action == kFreeBoostAction) {
            if (!IsIndex(g.boostTrigger.value, kBoostTypeCount))
                return failAt(where + ".boostTrigger.value",
                              "expected a boost type's number, 0 to " + std::to_string(kBoostTypeCount - 1));
            // A boost gift's texts are formatted with what the boost does.
            const std::string& body = g.boostDescription.body;
            if (body.find('{') != std::string::npos && !ShowsFormatArgument(body))
                return failAt(where + ".boostDescription.body", "a field other than {0}, or one too wide");
            // Stricter than the body: there is no test for a brace first, so a long text with no
            // field at all is refused here.
            if (!ShowsFormatArgument(g.boostDescription.longDescription))
                return failAt(where + ".boostDescription.longDescription", "must show the boost as {0}");
        }
        // Has to stay last in the loop, because action refers to a string inside g and the move
        // takes it away.
        out.gifts.push_back(std::move(g));
    }
    return true;
}

}  // namespace lk
