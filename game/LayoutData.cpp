/*
 * Fills a LayoutData from layout.json, given either as a path or as JSON already parsed. One
 * ContentReader goes through all the fields, and its state is looked at only near the end, so out
 * may be partly filled when the result is false. Success means that error is still empty, so the
 * caller must pass it in empty, along with a fresh LayoutData, since the bottom buttons are
 * appended to the list already there.
 */
#include "game/LayoutData.h"

#include "engine/data/ContentReader.h"

namespace lk {

using nlohmann::json;

bool LoadLayout(const std::string& path, LayoutData& out, std::string& error) {
    json root;
    if (!ContentReader::LoadFile(path, root, error)) return false;
    return ReadLayout(root, out, error);
}

bool ReadLayout(const json& root, LayoutData& out, std::string& error) {
    ContentReader r("layout.json", root);
    // The file gives a rectangle by its centre and size, while Rect starts at a corner: centre
    // 540, 200 with width 100 and height 60 becomes 490, 170, 100, 60.
    auto rect = [&](const std::string& field) {
        const json& o = r.Object(root, field, "");
        Vec2 c = r.Point(o, field);
        float w = r.Number(o, "width", field), h = r.Number(o, "height", field);
        return Rect{c.x - w / 2, c.y - h / 2, w, h};
    };
    auto points = [&](const std::string& field) {
        std::vector<Vec2> v;
        const json& a = r.Array(root, field, "");
        // Each entry is named with its index, as in "attackSlots[2]", so that a message can point
        // at the exact one.
        for (size_t i = 0; i < a.size(); ++i)
            v.push_back(r.Point(a[i], field + "[" + std::to_string(i) + "]"));
        return v;
    };
    const json& top = r.Object(root, "topBar", "");
    out.topBarY = r.Number(top, "y", "topBar");
    out.topBarHeight = r.Number(top, "height", "topBar");
    const json& battle = r.Object(root, "battle", "");
    out.battleTop = r.Number(battle, "top", "battle");
    out.battleBottom = r.Number(battle, "bottom", "battle");
    out.ground = r.Number(battle, "ground", "battle");
    out.goldCounter = rect("goldCounter");
    out.gemCounter = rect("gemCounter");
    out.zoneLabel = rect("zoneLabel");
    const json& opt = r.Object(root, "optionsButton", "");
    out.optionsButton = r.Point(opt, "optionsButton");
    out.optionsButtonSize = r.Number(opt, "size", "optionsButton");
    out.hunterPositions = points("hunterPositions");
    out.hunterEntry = r.Point(r.Object(root, "hunterEntry", ""), "hunterEntry");
    out.attackSlotSize = r.Number(root, "attackSlotSize", "layout");
    out.attackSlots = points("attackSlots");
    out.mergeSlotSize = r.Number(root, "mergeSlotSize", "layout");
    out.mergeSlots = points("mergeSlots");
    out.spiritSlots = points("spiritSlots");
    out.infectionIcon = r.Point(r.Object(root, "infectionIcon", ""), "infectionIcon");
    out.vaultIcon = r.Point(r.Object(root, "vaultIcon", ""), "vaultIcon");
    out.dailyIcon = r.Point(r.Object(root, "dailyIcon", ""), "dailyIcon");
    // Without the key, out keeps what it held, which is 90, 400 in a fresh LayoutData.
    if (root.contains("prestigeIcon"))
        out.prestigeIcon = r.Point(r.Object(root, "prestigeIcon", ""), "prestigeIcon");
    if (root.contains("prestigeMultiplier"))
        out.prestigeMultiplier = r.Point(r.Object(root, "prestigeMultiplier", ""), "prestigeMultiplier");
    const json& bottom = r.Object(root, "bottomBar", "");
    out.bottomBarY = r.Number(bottom, "y", "bottomBar");
    out.bottomBarHeight = r.Number(bottom, "height", "bottomBar");
    out.bottomButtonSize = r.Number(bottom, "buttonSize", "bottomBar");
    const json& buttons = r.Array(bottom, "buttons", "bottomBar");
    for (size_t i = 0; i < buttons.size(); ++i) {
        // This check has to come first, because get throws on a value that is not a text.
        if (!buttons[i].is_string()) {
            error = "layout.json: bottomBar.buttons[" + std::to_string(i) + "]: expected a text";
            return false;
        }
        out.bottomButtons.push_back(buttons[i].get<std::string>());
    }
    // Counts are judged only when the fields could be read, so that a field that failed is
    // reported as itself and not as an empty list. With several wrong counts the last message
    // stands.
    if (r.Ok() && out.mergeSlots.empty()) error = "layout.json: mergeSlots: needs at least one slot";
    if (r.Ok() && out.attackSlots.empty()) error = "layout.json: attackSlots: needs at least one slot";
    if (r.Ok() && out.spiritSlots.size() != 3) error = "layout.json: spiritSlots: expected 3 places";
    if (!r.Ok()) error = r.Error();
    return error.empty();
}

}  // namespace lk
