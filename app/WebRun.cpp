#include "app/WebRun.h"

#include "engine/scene/GameContext.h"
#include "engine/ui/InputSystem.h"
#include "engine/ui/Widgets.h"
#include "game/board/GameManager.h"

#include <string>
#include <utility>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace lk {

namespace {

// The text a button shows: its own, else the first of its children's.
std::string ButtonText(const Node& n) {
    if (auto* t = n.GetComponent<Text>()) return t->text;
    if (auto* t = n.GetComponentInChildren<Text>(false)) return t->text;
    return "";
}

}  // namespace

nlohmann::json WebTestState(GameContext& ctx, const nlohmann::json& summary) {
    nlohmann::json j;
    j["summary"] = summary;
    const ScreenInfo& s = ctx.screen;
    j["screen"] = {{"windowWidth", s.windowWidth},
                   {"windowHeight", s.windowHeight},
                   {"scale", s.scale},
                   {"offsetX", s.offsetX},
                   {"offsetY", s.offsetY}};
    nlohmann::json slots = nlohmann::json::array();
    if (auto* gm = GameManager::Instance(ctx)) {
        for (MergeSlot* slot : gm->mergeSlots) {
            const Vec2 p = slot->GetNode().WorldPosition();
            const bool empty = slot->State() == TileState::Empty;
            // What a finger put down there would press first: this slot, or something over it.
            const std::vector<RaycastHit> hits = Raycast(ctx, p);
            const bool touchable = !hits.empty() && hits.front().node &&
                                   hits.front().node->GetComponentInParent<MergeSlot>() == slot;
            slots.push_back({{"level", empty ? -1 : slot->ItemIndex()},
                             {"state", static_cast<int>(slot->State())},
                             {"dragging", slot->IsDragging()},
                             {"touchable", touchable},
                             {"x", p.x},
                             {"y", p.y}});
        }
    }
    j["slots"] = slots;
    nlohmann::json buttons = nlohmann::json::array();
    std::vector<Button*> found;
    for (const auto& root : ctx.GetScene().Root().Children()) {
        found.clear();
        root->GetComponentsInChildren<Button>(found, false);
        for (Button* b : found) {
            if (!b->interactable || !b->GetNode().ActiveInHierarchy()) continue;
            const Vec2 p = b->GetNode().WorldPosition();
            buttons.push_back({{"text", ButtonText(b->GetNode())}, {"x", p.x}, {"y", p.y}});
        }
    }
    j["buttons"] = buttons;
    return j;
}

#ifdef __EMSCRIPTEN__

namespace {

struct Browser {
    std::function<bool()> frame;
    WebHooks hooks;
    std::string state;  // kept for the page to read after the call returns
};
Browser* browser = nullptr;

void Frame(void*) {
    if (!browser || browser->frame()) return;
    emscripten_cancel_main_loop();
    EM_ASM({
        if (Module["lairkeepEnded"]) Module["lairkeepEnded"]();
    });
}

}  // namespace

void RunInBrowser(std::function<bool()> frame, WebHooks hooks) {
    static Browser b;
    b.frame = std::move(frame);
    b.hooks = std::move(hooks);
    browser = &b;
    // 0: at the browser's repaints; 1: return to the browser now, leaving this stack as it is.
    emscripten_set_main_loop_arg(Frame, nullptr, 0, 1);
}

#endif

}  // namespace lk

#ifdef __EMSCRIPTEN__
// Called by the page.
extern "C" {

EMSCRIPTEN_KEEPALIVE void lairkeep_pause(int hidden) {
    if (lk::browser && lk::browser->hooks.pause) lk::browser->hooks.pause(hidden != 0);
}

EMSCRIPTEN_KEEPALIVE void lairkeep_back() {
    if (lk::browser && lk::browser->hooks.back) lk::browser->hooks.back();
}

// The JSON of WebTestState, valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* lairkeep_state() {
    if (!lk::browser || !lk::browser->hooks.state) return "{}";
    lk::browser->state = lk::browser->hooks.state().dump();
    return lk::browser->state.c_str();
}
}
#endif
