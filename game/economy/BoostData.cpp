/*
 * Turns the parsed boosts.json into a list of boost templates in which each template sits at the
 * index of its boost type. ReadBoostContent walks the array and hands each entry to ReadTemplate,
 * which fills a fresh BoostTemplate and judges its fields, with CheckFormat for the description
 * texts. The first problem ends the read with a message that names the file and the field.
 * Templates reach the caller only once the whole list has passed, so a failed read leaves the
 * content empty.
 */
#include "game/economy/BoostData.h"

#include "engine/core/Format.h"
#include "engine/data/ContentReader.h"
#include "game/art/GameIcons.h"
#include "game/board/CatalogueData.h"

#include <cmath>
#include <set>

namespace lk {

using nlohmann::json;

namespace {

constexpr const char* kFile = "boosts.json";

// A text that must show both the magnitude ({0}) and the duration ({1}); any number format is
// fine, so it is judged by whether changing each argument changes the result.
std::string CheckFormat(const std::string& pattern) {
    // The probe values lie far enough apart to differ even when a pattern rounds to whole numbers:
    // 1.25 and 2.75 become 1 and 3. "{0}x for {1}s" passes, while "Double for {1}s" fails at once
    // because changing the magnitude changes nothing.
    const std::string base = Format(pattern, 1.25f, 3.5f);
    if (base == pattern || Format(pattern, 2.75f, 3.5f) == base) return "must show the magnitude as {0}";
    if (Format(pattern, 1.25f, 7.5f) == base) return "must show the duration in seconds as {1}";
    return {};
}

// Expects t to be freshly constructed, since boosts are appended to its list and optional fields
// keep their defaults. On false, t may be half filled and must be dropped.
bool ReadTemplate(ContentReader& r, const json& j, const std::string& where, BoostTemplate& t,
                  std::string& error, const ReceiverCheck& knownReceiver) {
    // Returns false itself, so that a check can set the message and leave in one statement.
    auto fail = [&](const std::string& field, const std::string& what) {
        error = std::string(kFile) + ": " + where + "." + field + ": " + what;
        return false;
    };
    const std::string type = r.String(j, "boostType", where);
    t.title = r.String(j, "title", where);
    t.probability = r.Number(j, "probability", where);
    const json& configs = r.Array(j, "boostConfigs", where);
    const json& super = r.Object(j, "superchargeConfig", where);
    t.boostIcon = r.String(j, "boostIcon", where);
    const std::string colour = r.String(j, "associatedColour", where);
    t.defaultValue = r.Number(j, "defaultValue", where);
    t.boostAction = r.String(j, "boostAction", where);
    t.standardFormat = r.String(j, "standardFormat", where);
    // One check covers the whole batch of reads above. It has to come before configs and super are
    // used, as those refer to real content only if the reads succeeded.
    if (!r.Ok()) {
        error = r.Error();
        return false;
    }
    if (!BoostTypeFromName(type, t.boostType))
        return fail("boostType",
                    "\"" + type + "\" is none of Damage, SpawnSpeed, Income, AttackSpeed, SpawnLevel");
    if (t.title.empty()) return fail("title", "must not be empty");
    // Written as a negated comparison so that NaN fails too; isfinite then rejects infinity. Zero
    // is allowed and gives the type no weight in the draw.
    if (!(t.probability >= 0) || !std::isfinite(t.probability))
        return fail("probability", "expected 0 or more");
    if (configs.empty()) return fail("boostConfigs", "needs at least one boost");
    for (size_t i = 0; i < configs.size(); ++i) {
        const std::string at = where + ".boostConfigs[" + std::to_string(i) + "]";
        BoostDataWrapper c;
        c.probability = r.Number(configs[i], "probability", at);
        c.data.magnitude = r.Number(configs[i], "magnitude", at);
        c.data.time = r.Number(configs[i], "time", at);
        if (!r.Ok()) {
            error = r.Error();
            return false;
        }
        const std::string field = "boostConfigs[" + std::to_string(i) + "]";
        if (!(c.probability >= 0) || !std::isfinite(c.probability))
            return fail(field + ".probability", "expected 0 or more");
        if (!std::isfinite(c.data.magnitude)) return fail(field + ".magnitude", "expected a number");
        // A time of 0 is refused here, unlike a probability of 0. The magnitude only has to be
        // finite, so zero and negative values pass.
        if (!(c.data.time > 0) || !std::isfinite(c.data.time))
            return fail(field + ".time", "expected seconds above 0");
        t.boostConfigs.push_back(c);
    }
    t.superchargeConfig.magnitude = r.Number(super, "magnitude", where + ".superchargeConfig");
    t.superchargeConfig.time = r.Number(super, "time", where + ".superchargeConfig");
    if (!r.Ok()) {
        error = r.Error();
        return false;
    }
    if (!std::isfinite(t.superchargeConfig.magnitude))
        return fail("superchargeConfig.magnitude", "expected a number");
    if (!(t.superchargeConfig.time > 0) || !std::isfinite(t.superchargeConfig.time))
        return fail("superchargeConfig.time", "expected seconds above 0");
    if (!IsGameIcon(t.boostIcon)) return fail("boostIcon", "no icon named \"" + t.boostIcon + "\"");
    if (!ParseHexColor(colour, t.associatedColour)) return fail("associatedColour", "expected #rrggbb");
    if (!std::isfinite(t.defaultValue)) return fail("defaultValue", "expected a number");
    // An empty checker counts as knowing no receiver, which rejects the entry; calling an empty
    // std::function would throw instead.
    if (!knownReceiver || !knownReceiver(t.boostAction))
        return fail("boostAction", "no receiver named \"" + t.boostAction + "\"");
    if (std::string why = CheckFormat(t.standardFormat); !why.empty()) return fail("standardFormat", why);
    // The flag is optional and keeps the template's default when absent. Asking contains first
    // matters because operator[] on a const json object must not be given a missing key.
    if (j.contains("separateSingular")) {
        if (!j["separateSingular"].is_boolean()) return fail("separateSingular", "expected true or false");
        t.separateSingular = j["separateSingular"].get<bool>();
    }
    // singularFormat is read and checked only when the flag is on, so content without a separate
    // singular may leave it out.
    if (t.separateSingular) {
        t.singularFormat = r.String(j, "singularFormat", where);
        if (!r.Ok()) {
            error = r.Error();
            return false;
        }
        if (std::string why = CheckFormat(t.singularFormat); !why.empty()) return fail("singularFormat", why);
    }
    return true;
}

}  // namespace

bool ReadBoostContent(const json& root, BoostContent& out, std::string& error,
                      const ReceiverCheck& knownReceiver) {
    out = BoostContent{};
    ContentReader r(kFile, root);
    const json& list = r.Array(root, "boosts", "");
    if (!r.Ok()) {
        error = r.Error();
        return false;
    }
    // Filled by type rather than in file order, so the entries of boosts.json may come in any
    // order.
    std::vector<BoostTemplate> byType(kBoostTypeCount);
    std::set<int> seen;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = "boosts[" + std::to_string(i) + "]";
        BoostTemplate t;
        if (!ReadTemplate(r, list[i], where, t, error, knownReceiver)) return false;
        // insert reports false in second when the type is already there, which catches a repeated
        // entry before it could overwrite the earlier one.
        if (!seen.insert(static_cast<int>(t.boostType)).second) {
            error = std::string(kFile) + ": " + where + ".boostType: \"" + BoostTypeName(t.boostType) +
                    "\" is listed twice";
            return false;
        }
        byType[static_cast<size_t>(t.boostType)] = std::move(t);
    }
    // Duplicates are already refused, so this finds the types that no entry supplied. Without it
    // their slots would hold default-constructed templates.
    for (int i = 0; i < kBoostTypeCount; ++i)
        if (!seen.count(i)) {
            error = std::string(kFile) + ": boosts: \"" + BoostTypeName(static_cast<BoostType>(i)) +
                    "\" is missing";
            return false;
        }
    out.templates = std::move(byType);
    return true;
}

}  // namespace lk
