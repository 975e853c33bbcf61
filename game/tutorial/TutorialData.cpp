/*
 * Turns the parsed tutorial JSON into a TutorialContent, checking it on the way and stopping at
 * the first fault with a message that names the place. Fog settings and highlights are read first,
 * then the paths to hide, then the stages with their begin and end actions. The order matters
 * because a ShowHighlight action is checked against the highlight ids gathered earlier. Calls that
 * are not the tutorial's own are put to knownReceiver, so a misspelt name fails here and not in
 * the middle of play.
 */
#include "game/tutorial/TutorialData.h"

#include "engine/data/ContentReader.h"

#include <set>
#include <tuple>

namespace lk {

using nlohmann::json;

namespace {

constexpr const char* kFile = "tutorial.json";
// A hint longer than this no longer fits its box at a readable size.
constexpr size_t kMaxHintLength = 120;

// ReadTutorialContent handles the three show calls before it asks this, so there it lets the hide
// calls through, which need no arguments.
bool OwnCall(const std::string& call) {
    for (const char* c : {kShowHighlight, kHideFog, kShowHand, kHideHand, kShowHint, kHideHint})
        if (call == c) return true;
    return false;
}

}  // namespace

bool ReadTutorialContent(const json& root, TutorialContent& out, std::string& error,
                         const std::function<bool(const std::string&)>& knownReceiver) {
    // Starts from the defaults, so nothing from an earlier read survives. After a failure, out may
    // hold the parts read before the fault and should not be used.
    out = TutorialContent{};
    ContentReader r(kFile, root);
    // For faults found here, while fail() passes on the reader's own message. An unknown id in the
    // second begin action of the first stage reads: tutorial.json:
    // stages[0].onTutorialBegin[1].id: no highlight "x".
    auto failAt = [&](const std::string& where, const std::string& what) {
        error = std::string(kFile) + ": " + where + ": " + what;
        return false;
    };
    auto fail = [&] {
        error = r.Error();
        return false;
    };
    if (!root.is_object()) return failAt("(top)", "expected an object");

    if (root.contains("fog")) {
        const json& fog = r.Object(root, "fog", "");
        // Pairs a field's name with the place it is stored and its upper limit, so one body checks
        // all four.
        for (auto [field, into, top] : {std::tuple{"focusSpeed", &out.focusSpeed, 60.0f},
                                        std::tuple{"trackSpeed", &out.trackSpeed, 60.0f},
                                        std::tuple{"bounceMagnitude", &out.bounceMagnitude, 100.0f},
                                        std::tuple{"bounceSpeed", &out.bounceSpeed, 60.0f}}) {
            // A field left out keeps the default from TutorialContent, such as 4 for trackSpeed.
            if (!fog.is_object() || !fog.contains(field)) continue;
            const float v = r.Number(fog, field, "fog");
            if (!r.Ok()) return fail();
            // Written as !(v > 0) so that a NaN is refused along with zero and negative numbers. A
            // trackSpeed of 60 passes and 60.5 does not.
            if (!(v > 0) || v > top)
                return failAt(std::string("fog.") + field, "expected a number above 0 and at most " +
                                                               std::to_string(static_cast<int>(top)));
            *into = v;
        }
    }

    // Filled by the highlights and looked up again by the stages, so it has to live outside both
    // blocks.
    std::set<std::string> ids;
    if (root.contains("highlights")) {
        const json& list = r.Array(root, "highlights", "");
        if (!r.Ok()) return fail();
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string where = "highlights[" + std::to_string(i) + "]";
            TutorialHighlightData h;
            h.highlightID = r.String(list[i], "highlightID", where);
            h.target = r.String(list[i], "target", where);
            h.targetRadius = r.Number(list[i], "targetRadius", where);
            if (list[i].is_object() && list[i].contains("offset"))
                h.offset = r.Point(r.Object(list[i], "offset", where), where + ".offset");
            // The type used when content gives none; it leaves world false.
            std::string type = "Screen";
            if (list[i].is_object() && list[i].contains("highlightType"))
                type = r.String(list[i], "highlightType", where);
            if (!r.Ok()) return fail();
            if (h.highlightID.empty()) return failAt(where + ".highlightID", "must not be empty");
            // insert() reports false in second when the id is already in the set, which finds a
            // duplicate without a separate search.
            if (!ids.insert(h.highlightID).second)
                return failAt(where + ".highlightID", "\"" + h.highlightID + "\" is there twice");
            if (h.target.empty()) return failAt(where + ".target", "expected a scene path");
            if (!(h.targetRadius > 0) || h.targetRadius > 1.5f)
                return failAt(where + ".targetRadius", "expected more than 0 and at most 1.5");
            if (type != "Screen" && type != "World")
                return failAt(where + ".highlightType", "expected \"Screen\" or \"World\"");
            h.world = type == "World";
            out.highlights.push_back(h);
        }
    }

    if (root.contains("hideDuringTutorial")) {
        const json& list = r.Array(root, "hideDuringTutorial", "");
        if (!r.Ok()) return fail();
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i].is_string() || list[i].get<std::string>().empty())
                return failAt("hideDuringTutorial[" + std::to_string(i) + "]", "expected a scene path");
            out.hideDuringTutorial.push_back(list[i].get<std::string>());
        }
    }

    // Read without a contains() test, unlike the lists above. An empty array is accepted here, and
    // BeginTutorial then completes the tutorial at once.
    const json& stages = r.Array(root, "stages", "");
    if (!r.Ok()) return fail();
    for (size_t i = 0; i < stages.size(); ++i) {
        const std::string where = "stages[" + std::to_string(i) + "]";
        TutorialStageData s;
        s.name = r.String(stages[i], "name", where);
        if (!r.Ok()) return fail();
        // Both action lists go through the same checks; into points at the matching list inside s,
        // and a list left out stays empty.
        for (auto [field, into] : {std::pair{"onTutorialBegin", &s.onTutorialBegin},
                                   std::pair{"onTutorialEnd", &s.onTutorialEnd}}) {
            if (!stages[i].is_object() || !stages[i].contains(field)) continue;
            const json& actions = r.Array(stages[i], field, where);
            if (!r.Ok()) return fail();
            for (size_t k = 0; k < actions.size(); ++k) {
                const std::string at = where + "." + field + "[" + std::to_string(k) + "]";
                const json& a = actions[k];
                TutorialAction act;
                act.call = r.String(a, "call", at);
                if (!r.Ok()) return fail();
                // The arguments needed depend on the call: they are read and checked in its
                // branch, and the other fields of act keep their defaults.
                if (act.call == kShowHighlight) {
                    act.id = r.String(a, "id", at);
                    if (!r.Ok()) return fail();
                    if (!ids.count(act.id)) return failAt(at + ".id", "no highlight \"" + act.id + "\"");
                } else if (act.call == kShowHand) {
                    act.from = r.String(a, "from", at);
                    act.to = r.String(a, "to", at);
                    if (!r.Ok()) return fail();
                    if (act.from.empty() || act.to.empty())
                        return failAt(at, "expected the scene paths \"from\" and \"to\"");
                } else if (act.call == kShowHint) {
                    act.text = r.String(a, "text", at);
                    act.y = r.Number(a, "y", at);
                    if (!r.Ok()) return fail();
                    if (act.text.empty() || act.text.size() > kMaxHintLength)
                        return failAt(at + ".text",
                                      "expected 1 to " + std::to_string(kMaxHintLength) + " characters");
                    if (!(act.y >= 0) || act.y > 1920) return failAt(at + ".y", "expected 0 to 1920");
                } else if (!OwnCall(act.call)) {
                    // An empty knownReceiver function knows no names, so any call outside the
                    // tutorial's own is then refused.
                    if (!knownReceiver || !knownReceiver(act.call))
                        return failAt(at + ".call", "no receiver named \"" + act.call + "\"");
                    // The value is optional and stays 0 when content leaves it out.
                    if (a.is_object() && a.contains("value")) act.value = r.Number(a, "value", at);
                    if (!r.Ok()) return fail();
                }
                into->push_back(act);
            }
        }
        // Moved only after both lists are filled, since the into pointers refer to this local s.
        out.stages.push_back(std::move(s));
    }
    return true;
}

}  // namespace lk
