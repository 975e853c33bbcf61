/*
 * Turns the parsed reward JSON into a list of entries, checking each before it is kept. Reading
 * stops at the first problem, and the rule checks put the file, the entry's index and the field
 * into the error. The caller supplies the test for known actions and the number of chests.
 */
#include "story/StoryRewardData.h"

#include "engine/data/ContentReader.h"
#include "game/art/GameIcons.h"
#include "game/rewards/GiftData.h"

#include <cmath>
#include <set>

namespace lk {

bool ReadStoryRewardContent(const nlohmann::json& root, StoryRewardContent& out, std::string& error,
                            const std::function<bool(const std::string&)>& knownReceiver, int chestCount) {
    constexpr const char* kFile = "storyRewards.json";
    // Entries accepted before a bad one stay in the output, so use it only when the result is
    // true.
    out = StoryRewardContent{};
    ContentReader r(kFile, root);
    auto failAt = [&](const std::string& where, const std::string& what) {
        error = std::string(kFile) + ": " + where + ": " + what;
        return false;
    };
    const nlohmann::json& list = r.Array(root, "uniqueRewards", "");
    if (!r.Ok()) {
        error = r.Error();
        return false;
    }
    std::set<std::string> seen;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = "uniqueRewards[" + std::to_string(i) + "]";
        StoryRewardEntry e;
        e.id = r.String(list[i], "id", where);
        e.sprite = r.String(list[i], "sprite", where);
        e.text = r.String(list[i], "text", where);
        e.action = r.String(list[i], "action", where);
        e.value = r.Number(list[i], "value", where);
        if (!r.Ok()) {
            error = r.Error();
            return false;
        }
        if (e.id.empty()) return failAt(where + ".id", "must not be empty");
        if (!seen.insert(e.id).second) return failAt(where + ".id", "\"" + e.id + "\" is already used");
        if (e.text.empty()) return failAt(where + ".text", "must not be empty");
        if (!IsGameIcon(e.sprite)) return failAt(where + ".sprite", "no icon named \"" + e.sprite + "\"");
        // A missing test refuses the action; calling an empty std::function would throw.
        if (!knownReceiver || !knownReceiver(e.action))
            return failAt(where + ".action", "no receiver named \"" + e.action + "\"");
        // The range is negated so that NaN, which fails the comparisons, is refused too. With 3
        // chests, 2 passes while 3, -1 and 1.5 fail.
        if (e.action == kOpenChestAction &&
            !(e.value >= 0 && e.value < static_cast<float>(chestCount) && std::floor(e.value) == e.value))
            return failAt(where + ".value",
                          "expected a chest's index, 0 to " + std::to_string(chestCount - 1));
        out.rewards.push_back(std::move(e));
    }
    return true;
}

}  // namespace lk
