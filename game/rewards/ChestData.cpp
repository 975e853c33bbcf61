/*
 * Reads the chest kinds from parsed JSON and checks each one before adding it to the result. It
 * stops at the first problem, with a message that gives the place in the file.
 */
#include "game/rewards/ChestData.h"

#include "engine/data/ContentReader.h"
#include "game/art/GameIcons.h"

namespace lk {

using nlohmann::json;

namespace {
constexpr const char* kFile = "chests.json";
}  // namespace

bool ReadChestContent(const json& root, ChestContent& out, std::string& error) {
    // Emptied first, so old chests do not remain; after a failure it may hold the chests read
    // before the bad one, so use it only when the result is true.
    out = ChestContent{};
    ContentReader r(kFile, root);
    const json& list = r.Array(root, "chests", "");
    if (!r.Ok()) {
        error = r.Error();
        return false;
    }
    if (list.empty()) {
        error = std::string(kFile) + ": chests: needs at least one chest";
        return false;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = "chests[" + std::to_string(i) + "]";
        // Builds messages such as "chests.json: chests[2].spiritCount: expected 1 to 100 cards"
        // and returns false, so a check can return it directly.
        auto fail = [&](const std::string& field, const std::string& what) {
            error = std::string(kFile) + ": " + where + "." + field + ": " + what;
            return false;
        };
        Chest c;
        c.spiritCount = r.Int(list[i], "spiritCount", where);
        c.closedSprite = r.String(list[i], "closedSprite", where);
        c.openSprite = r.String(list[i], "openSprite", where);
        // Missing or mistyped fields are reported before the values are checked, so the range and
        // icon tests see only values that were really read.
        if (!r.Ok()) {
            error = r.Error();
            return false;
        }
        if (c.spiritCount < 1 || c.spiritCount > kMaxChestCards)
            return fail("spiritCount", "expected 1 to " + std::to_string(kMaxChestCards) + " cards");
        if (!IsGameIcon(c.closedSprite))
            return fail("closedSprite", "no icon named \"" + c.closedSprite + "\"");
        if (!IsGameIcon(c.openSprite)) return fail("openSprite", "no icon named \"" + c.openSprite + "\"");
        out.chests.push_back(std::move(c));
    }
    return true;
}

}  // namespace lk
