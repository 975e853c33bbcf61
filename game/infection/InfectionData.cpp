/*
 * Turns the parsed infection JSON into an InfectionContent and stops at the first problem, leaving
 * one message in error. The two numbers come first, then both reward lists through one shared
 * helper, then the attack looks, which are checked against the ids the pieces fire. The reader
 * carries its own error state, so a group of reads is followed by one Ok check. After a failure
 * the output may hold the part read so far.
 */
#include "game/infection/InfectionData.h"

#include "engine/data/ContentReader.h"
#include "game/art/GameIcons.h"
#include "game/looks/LookData.h"

#include <cmath>

namespace lk {

using nlohmann::json;

namespace {
constexpr const char* kFile = "infection.json";
constexpr const char* kLooksFile = "looks/effects.json";

bool ReadRewards(ContentReader& r, const json& root, const char* field, std::vector<InfectionReward>& out,
                 std::string& error, const std::function<bool(const std::string&)>& knownReceiver) {
    const json& list = r.Array(root, field, "");
    if (!r.Ok()) {
        error = r.Error();
        return false;
    }
    // Applies to both lists, so infectionRewards may not be empty either.
    if (list.empty()) {
        error = std::string(kFile) + ": " + field + ": needs at least one reward";
        return false;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = std::string(field) + "[" + std::to_string(i) + "]";
        // Returns false itself, so a check can report and leave in one statement. A bad icon in
        // the third entry reads "infection.json: infectionRewards[2].image: ...".
        auto fail = [&](const std::string& f, const std::string& what) {
            error = std::string(kFile) + ": " + where + "." + f + ": " + what;
            return false;
        };
        InfectionReward reward;
        reward.shortDesc = r.String(list[i], "shortDesc", where);
        reward.image = r.String(list[i], "image", where);
        const json& receiver = r.Object(list[i], "receiver", where);
        reward.action = r.String(receiver, "action", where + ".receiver");
        reward.value = r.Number(receiver, "value", where + ".receiver");
        if (!r.Ok()) {
            error = r.Error();
            return false;
        }
        if (reward.shortDesc.empty()) return fail("shortDesc", "the reward needs a description");
        if (!IsGameIcon(reward.image)) return fail("image", "no icon named \"" + reward.image + "\"");
        // An empty std::function would throw when called, so it counts as knowing no receiver.
        if (!knownReceiver || !knownReceiver(reward.action))
            return fail("receiver.action", "no receiver named \"" + reward.action + "\"");
        if (!std::isfinite(reward.value)) return fail("receiver.value", "expected a number");
        out.push_back(std::move(reward));
    }
    return true;
}
}  // namespace

const std::vector<std::string>& BoardAttackIds() {
    static const std::vector<std::string> ids{"fire", "frost", "poison", "lightning", "holy"};
    return ids;
}

bool ReadInfectionContent(const json& root, InfectionContent& out, std::string& error,
                          const std::function<bool(const std::string&)>& knownReceiver,
                          const std::vector<std::string>& pieceAttackIds) {
    // Starts from the defaults, so nothing of an earlier load survives in a reused object.
    out = InfectionContent{};
    ContentReader r(kFile, root);
    out.defaultMaxTime = r.Number(root, "defaultMaxTime", "");
    out.mergeInterval = r.Int(root, "mergeInterval", "");
    if (!r.Ok()) {
        error = r.Error();
        return false;
    }
    // Written as a negated range so that NaN is refused too: each comparison with NaN is false.
    if (!(out.defaultMaxTime >= 5 && out.defaultMaxTime <= 600)) {
        error = std::string(kFile) + ": defaultMaxTime: expected 5 to 600 seconds";
        return false;
    }
    if (out.mergeInterval < 1 || out.mergeInterval > 100000) {
        error = std::string(kFile) + ": mergeInterval: expected 1 to 100000 merges";
        return false;
    }
    if (!ReadRewards(r, root, "infectionRewards", out.infectionRewards, error, knownReceiver)) return false;
    if (!ReadRewards(r, root, "repeatingRewards", out.repeatingRewards, error, knownReceiver)) return false;

    const json& looks = r.Object(root, "attackLooks", "");
    if (!r.Ok()) {
        error = r.Error();
        return false;
    }
    // The spells share the look reader of the casters' effects; its messages are put in this
    // file's terms.
    std::string lookError;
    if (!ReadEffectLooks(looks, out.attackLooks, lookError)) {
        std::string rest = lookError;
        const std::string lead = std::string(kLooksFile) + ": ";
        // Cuts the prefix only where the message really opens with it: "looks/effects.json:
        // spells[0]" ends up as "infection.json: attackLooks.spells[0]".
        if (rest.compare(0, lead.size(), lead) == 0) rest = rest.substr(lead.size());
        error = std::string(kFile) + ": attackLooks." + rest;
        return false;
    }
    // Each id needs two entries: "fire" must have a spell "fire" and a burst "fireHit". Spells and
    // bursts beyond these ids are let through.
    for (const std::string& id : pieceAttackIds) {
        bool found = false;
        for (const SpellLook& s : out.attackLooks.spells) found = found || s.id == id;
        if (!found) {
            error = std::string(kFile) + ": attackLooks.spells: no attack kind for the pieces' attackId \"" +
                    id + "\"";
            return false;
        }
        bool burst = false;
        for (const BurstLook& b : out.attackLooks.bursts) burst = burst || b.id == id + "Hit";
        if (!burst) {
            error = std::string(kFile) + ": attackLooks.bursts: no hit burst \"" + id +
                    "Hit\" for attack \"" + id + "\"";
            return false;
        }
    }
    return true;
}

}  // namespace lk
