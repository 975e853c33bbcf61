/*
 * Reads the daily reward calendar into DailyContent, checking each day's texts, icon, scale and
 * grants before the day is added. The first failure returns false with the field's path in error,
 * and days accepted earlier stay in out, so it is to be used only on success. ContentReader
 * reports missing or mistyped fields, and its state is checked before the values are judged.
 * Grants are matched against the known receivers and, for some actions, against a range, so bad
 * content shows at load and not at claim.
 */
#include "game/rewards/DailyData.h"

#include "engine/data/ContentReader.h"
#include "game/art/GameIcons.h"
#include "game/economy/BoostType.h"

#include <cmath>

namespace lk {

using nlohmann::json;

namespace {

constexpr const char* kFile = "daily.json";
// These names are compared with a grant's action to choose its range check. If a receiver is
// renamed in the bindings and the content but not here, its grants still load, but without that
// check.
constexpr const char* kChestAction = "ChestManager.OpenChest";
constexpr const char* kBoostAction = "BoostManager.ActivateFreeBoost";
constexpr const char* kGemsAction = "CurrencyBlast.AddGems";
constexpr const char* kHoursAction = "GameManager.AddHoursOfIncome";

// Content numbers arrive as floats, so wholeness is tested too: with a count of 3, 2 passes while
// 2.5, 3 and -1 fail. NaN fails the first comparison.
bool IsIndex(float v, int count) {
    return v >= 0 && v < static_cast<float>(count) && std::floor(v) == v;
}

// An optional text field: absent leaves `out` alone; anything but a text is an error.
bool OptionalText(const json& obj, const char* field, std::string& out, bool& present) {
    // The flag records that the field exists, even with an empty text. It becomes formatTitle or
    // formatDescription, which is what makes the {0} check apply.
    present = obj.is_object() && obj.contains(field);
    if (!present) return true;
    if (!obj[field].is_string()) return false;
    out = obj[field].get<std::string>();
    return true;
}

}  // namespace

bool ReadDailyContent(const json& root, DailyContent& out, std::string& error,
                      const std::function<bool(const std::string&)>& knownReceiver, int chestCount) {
    out = DailyContent{};
    ContentReader r(kFile, root);
    auto failAt = [&](const std::string& where, const std::string& what) {
        error = std::string(kFile) + ": " + where + ": " + what;
        return false;
    };
    const json& list = r.Array(root, "days", "");
    if (!r.Ok()) {
        error = r.Error();
        return false;
    }
    if (list.size() < static_cast<size_t>(kMinDailyDays) || list.size() > static_cast<size_t>(kMaxDailyDays))
        return failAt("days", "expected " + std::to_string(kMinDailyDays) + " to " +
                                  std::to_string(kMaxDailyDays) + " days");
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = "days[" + std::to_string(i) + "]";
        const json& day = list[i];
        DailyRewardItem item;
        item.title = r.String(day, "title", where);
        item.description = r.String(day, "description", where);
        item.sprite = r.String(day, "sprite", where);
        const json& grants = r.Array(day, "onClaim", where);
        // One check covers the four reads above. It must come before the tests for empty texts, so
        // that a missing title gets the reader's error.
        if (!r.Ok()) {
            error = r.Error();
            return false;
        }
        if (item.title.empty()) return failAt(where + ".title", "must not be empty");
        if (item.description.empty()) return failAt(where + ".description", "must not be empty");
        if (!OptionalText(day, "titleFormat", item.titleFormat, item.formatTitle))
            return failAt(where + ".titleFormat", "expected a text");
        if (!OptionalText(day, "format", item.format, item.formatDescription))
            return failAt(where + ".format", "expected a text");
        // A text that takes an argument must show it, and one that takes none is shown as written.
        if (item.formatTitle && !ShowsFormatArgument(item.title))
            return failAt(where + ".title", "must show titleFormat as {0}, and no field too wide");
        if (item.formatDescription && !ShowsFormatArgument(item.description))
            return failAt(where + ".description", "must show format as {0}, and no field too wide");
        if (!IsGameIcon(item.sprite))
            return failAt(where + ".sprite", "no icon named \"" + item.sprite + "\"");
        // Optional: without the field the item keeps its default scale of 1.
        if (day.contains("scaleFactor")) {
            item.scaleFactor = r.Number(day, "scaleFactor", where);
            if (!r.Ok()) {
                error = r.Error();
                return false;
            }
            // Written as a negated range so that NaN, which fails every comparison, is refused as
            // well.
            if (!(item.scaleFactor >= 0.25f && item.scaleFactor <= 2))
                return failAt(where + ".scaleFactor", "expected 0.25 to 2");
        }
        if (grants.empty()) return failAt(where + ".onClaim", "needs at least one grant");
        for (size_t g = 0; g < grants.size(); ++g) {
            const std::string at = where + ".onClaim[" + std::to_string(g) + "]";
            DailyGrant grant;
            grant.action = r.String(grants[g], "action", at);
            grant.value = r.Number(grants[g], "value", at);
            if (!r.Ok()) {
                error = r.Error();
                return false;
            }
            const std::string& action = grant.action;
            // An empty knownReceiver refuses every grant, so the caller has to supply one.
            if (!knownReceiver || !knownReceiver(action))
                return failAt(at + ".action", "no receiver named \"" + action + "\"");
            // With a chestCount of 4 the value must be 0, 1, 2 or 3. A count of 0 lets no chest
            // grant through.
            if (action == kChestAction && !IsIndex(grant.value, chestCount))
                return failAt(at + ".value",
                              "expected a chest's index, 0 to " + std::to_string(chestCount - 1));
            if (action == kBoostAction && !IsIndex(grant.value, kBoostTypeCount))
                return failAt(at + ".value",
                              "expected a boost type's number, 0 to " + std::to_string(kBoostTypeCount - 1));
            // Unlike the two index checks above, this one and the next accept fractions: half an
            // hour of income is valid.
            if (action == kGemsAction && !(grant.value >= 1 && grant.value <= 100000))
                return failAt(at + ".value", "expected 1 to 100000 gems");
            if (action == kHoursAction && !(grant.value > 0 && grant.value <= 168))
                return failAt(at + ".value", "expected more than 0 and at most 168 hours");
            // Actions other than the four named at the top get here with only their receiver
            // checked, so a new action with a limited range needs its own test above.
            item.onClaimAction.push_back(std::move(grant));
        }
        // localiseTitle and formatGetter are not read from the content and keep their defaults:
        // false and unset.
        out.rewards.push_back(std::move(item));
    }
    return true;
}

}  // namespace lk
