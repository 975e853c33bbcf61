/*
 * Turns the parsed store file into a StoreContent, stopping at the first error with a message that
 * names the place in the file. ReadStoreContent walks the offer and then the categories, while
 * StoreReader holds the checks both share: Option for an item, Rewards for a list of receivers,
 * ChestsExist for the chests those receivers open. Fields are read in batches through the
 * ContentReader, and Check must pass before their values are relied on. A category's own receivers
 * are copied into its items, so each item ends up with the list its purchase runs.
 */
#include "game/rewards/StoreData.h"

#include "engine/data/ContentReader.h"
#include "game/art/GameIcons.h"
#include "game/rewards/GiftData.h"

#include <cmath>
#include <set>

namespace lk {

using nlohmann::json;

namespace {

constexpr const char* kFile = "store.json";

// Holds references to the caller's error string and receiver lookup, so it must not outlive the
// ReadStoreContent call that creates it.
class StoreReader {
  public:
    StoreReader(const json& root, std::string& error, const std::function<bool(const std::string&)>& known,
                int chests)
        : r_(kFile, root), error_(error), known_(known), chests_(chests) {}

    // The result is always false, which lets a check write its message and give up in one return
    // statement.
    bool Fail(const std::string& where, const std::string& what) {
        error_ = std::string(kFile) + ": " + where + ": " + what;
        return false;
    }
    // Passes on the ContentReader's own error. Call it after a batch of reads and before using
    // what they returned.
    bool Check() {
        if (r_.Ok()) return true;
        error_ = r_.Error();
        return false;
    }

    // Appends to out rather than replacing it, so callers hand in an empty list. An empty list in
    // the file is refused, since a purchase would then run nothing.
    bool Rewards(const json& list, const std::string& where, std::vector<StoreReward>& out) {
        if (!list.is_array() || list.empty()) return Fail(where, "expected a list of receivers");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string at = where + "[" + std::to_string(i) + "]";
            StoreReward rw;
            rw.action = r_.String(list[i], "action", at);
            if (!Check()) return false;
            if (!known_ || !known_(rw.action))
                return Fail(at + ".action", "no receiver named \"" + rw.action + "\"");
            if (list[i].contains("value")) {
                rw.value = r_.Number(list[i], "value", at);
                if (!Check()) return false;
                // NaN needs the isfinite test, because its comparison with the limit would be
                // false and let it through. Negative values down to the same magnitude are
                // accepted here.
                if (!std::isfinite(rw.value) || std::abs(rw.value) > kMaxStoreMagnitude)
                    return Fail(at + ".value", "out of range");
                // Keeps a fixed value of 0 apart from no value at all; without one, the item's
                // magnitude is used.
                rw.hasValue = true;
            }
            out.push_back(rw);
        }
        return true;
    }

    // Reads one item, for the offer and the categories alike. needsEvent is true when no category
    // list can stand in for a missing purchaseEvent. It does not look at chest receivers, so the
    // caller runs ChestsExist once the final list is in place.
    bool Option(const json& o, const std::string& where, StoreOptionData& out, bool needsEvent) {
        out.optionID = r_.String(o, "optionID", where);
        out.optionName = r_.String(o, "optionName", where);
        const json& desc = r_.Object(o, "description", where);
        out.displayText = r_.String(desc, "displayText", where + ".description");
        out.magnitude = r_.Int(o, "magnitude", where);
        out.gemCost = r_.Int(o, "gemCost", where);
        out.displayImage = r_.String(o, "displayImage", where);
        if (!Check()) return false;
        if (out.optionID.empty() || out.optionID.size() > 64)
            return Fail(where + ".optionID", "expected 1 to 64 characters");
        if (out.optionName.empty()) return Fail(where + ".optionName", "must not be empty");
        if (out.gemCost < 1 || out.gemCost > kMaxGemCost)
            return Fail(where + ".gemCost", "expected 1 to " + std::to_string(kMaxGemCost) + " gems");
        if (out.magnitude < 0 || out.magnitude > kMaxStoreMagnitude)
            return Fail(where + ".magnitude", "expected 0 to " + std::to_string(kMaxStoreMagnitude));
        if (!IsGameIcon(out.displayImage))
            return Fail(where + ".displayImage", "no icon named \"" + out.displayImage + "\"");
        // Anything but a literal true leaves the format at None; the callback is then not read and
        // displayText is not checked for a field.
        const bool format = desc.is_object() && desc.contains("format") && desc["format"].is_boolean() &&
                            desc["format"].get<bool>();
        if (format) {
            const std::string cb = r_.String(desc, "formatCallback", where + ".description");
            if (!Check()) return false;
            if (cb == "number")
                out.format = StoreFormat::Number;
            else if (cb == "hoursOfGold")
                out.format = StoreFormat::HoursOfGold;
            else if (cb == "chestCards")
                out.format = StoreFormat::ChestCards;
            else
                return Fail(where + ".description.formatCallback", "no callback named \"" + cb + "\"");
            if (!ShowsFormatArgument(out.displayText))
                return Fail(where + ".description.displayText", "should show {0}, and no field too wide");
            // Only the upper end is left to test, as negative magnitudes were refused above. With
            // 5 chests, 4 passes and 5 does not.
            if (out.format == StoreFormat::ChestCards && out.magnitude >= chests_)
                return Fail(where + ".magnitude",
                            "expected a chest's index, 0 to " + std::to_string(chests_ - 1));
        }
        // An item's own list is checked even if its category's list will replace it, so a bad
        // receiver there still fails the file.
        if (o.is_object() && o.contains("purchaseEvent")) {
            if (!Rewards(o["purchaseEvent"], where + ".purchaseEvent", out.purchaseEvent)) return false;
        } else if (needsEvent) {
            return Fail(where + ".purchaseEvent", "missing, and the category gives none");
        }
        return true;
    }

    // A chest receiver must name a chest, by the item's magnitude or its own value.
    bool ChestsExist(const StoreOptionData& o, const std::string& where) {
        for (const StoreReward& rw : o.purchaseEvent) {
            if (rw.action != kOpenChestAction) continue;
            // The receiver's own value wins: with a value of 2 and a magnitude of 10, chest 2 is
            // the one checked. Magnitudes are at most 100000, which a float holds exactly.
            const float v = rw.hasValue ? rw.value : static_cast<float>(o.magnitude);
            if (!(v >= 0) || v >= static_cast<float>(chests_) || std::floor(v) != v)
                return Fail(where,
                            "opens chest " + std::to_string(static_cast<int>(v)) + ", which does not exist");
        }
        return true;
    }

    ContentReader r_;
    std::string& error_;
    const std::function<bool(const std::string&)>& known_;
    int chests_;
};

}  // namespace

bool ReadStoreContent(const json& root, StoreContent& out, std::string& error,
                      const std::function<bool(const std::string&)>& knownReceiver, int chestCount) {
    // Cleared first and then filled along the way, so after a failure out may hold the offer and
    // some categories; use it only on true.
    out = StoreContent{};
    StoreReader s(root, error, knownReceiver, chestCount);
    ContentReader& r = s.r_;
    std::set<std::string> ids;

    const json& offer = r.Object(root, "offer", "");
    out.offer.title = r.String(offer, "title", "offer");
    out.offer.subtitle = r.String(offer, "subtitle", "offer");
    const json& offerOption = r.Object(offer, "option", "offer");
    if (!s.Check()) return false;
    // The offer stands outside the categories, so it must bring its own purchaseEvent.
    if (!s.Option(offerOption, "offer.option", out.offer.option, true)) return false;
    if (!s.ChestsExist(out.offer.option, "offer.option.purchaseEvent")) return false;
    // Entered before the categories are read, so an item there cannot reuse the offer's id.
    ids.insert(out.offer.option.optionID);

    const json& cats = r.Array(root, "categories", "");
    if (!s.Check()) return false;
    if (cats.empty()) return s.Fail("categories", "needs at least one category");
    size_t items = 0;
    for (size_t c = 0; c < cats.size(); ++c) {
        const std::string where = "categories[" + std::to_string(c) + "]";
        StoreCategoryData cat;
        cat.categoryName = r.String(cats[c], "categoryName", where);
        const json& list = r.Array(cats[c], "storeOptions", where);
        if (!s.Check()) return false;
        // Asked only after Check has passed for this category; it decides whether items must name
        // receivers themselves.
        const bool own = cats[c].contains("purchaseEvent");
        if (own && !s.Rewards(cats[c]["purchaseEvent"], where + ".purchaseEvent", cat.purchaseEvent))
            return false;
        if (list.empty()) return s.Fail(where + ".storeOptions", "needs at least one item");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string at = where + ".storeOptions[" + std::to_string(i) + "]";
            StoreOptionData o;
            if (!s.Option(list[i], at, o, !own)) return false;
            // Has to come before ChestsExist: the category's receivers may take each item's
            // magnitude as the chest index, so the same list can be valid for one item and not for
            // the next.
            if (own) o.purchaseEvent = cat.purchaseEvent;
            if (!s.ChestsExist(o, at)) return false;
            // The store keeps the first row of an id; a second one is a slip in the file.
            if (!ids.insert(o.optionID).second)
                return s.Fail(at + ".optionID", "\"" + o.optionID + "\" is used twice");
            cat.storeOptions.push_back(std::move(o));
            ++items;
        }
        out.categories.push_back(std::move(cat));
    }
    // Counts items over all categories together, without the offer: 200 pass and 201 fail.
    if (items > 200) return s.Fail("categories", "more than 200 items");
    return true;
}

}  // namespace lk
