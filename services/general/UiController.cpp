/*
 * Builds framework screens from JSON templates and keeps one live screen per class name.
 * GetUiCanvas asks Live first; on a miss it loads the template, makes a persistent node with the
 * screen on it, and passes both to Keep, which builds the contents and registers the result. The
 * registry is two maps in the context's statics, one of pointers and one of life tokens, under the
 * same name. The loading screen is built hidden and then only switched on and off.
 */
#include "services/general/UiController.h"

#include "engine/scene/GameContext.h"
#include "engine/ui/Widgets.h"
#include "services/general/ResourcesHelper.h"

namespace lk {

Group* UiCanvas::Canvas() {
    if (!canvas_) canvas_ = GetNode().GetComponent<Group>();
    return canvas_;
}

UiControllerState& UiController::State(GameContext& ctx) {
    return ctx.Statics<UiControllerState>();
}

void UiController::Initialize(GameContext& ctx) {
    auto& s = State(ctx);
    if (s.IsInitialized) return;
    s.IsInitialized = true;
    s.UiCanvases.clear();
}

UiCanvas* UiController::Live(GameContext& ctx, const std::string& name) {
    auto& s = State(ctx);
    auto it = s.UiCanvases.find(name);
    // The token is checked before the pointer is handed out, so a screen whose node was destroyed
    // counts as missing and gets built anew.
    if (it == s.UiCanvases.end() || s.alive[name].expired()) return nullptr;
    return it->second;
}

bool UiController::LoadTemplateFor(GameContext& ctx, const std::string& name, nlohmann::json& tpl) {
    if (VornResourcesHelper::LoadTemplate(ctx, name, tpl)) return true;
    ctx.log.Error("UI object not found: " + name + ". Create one through Vorn/UI/UICanvases menu");
    return false;
}

Node* UiController::MakeNode(GameContext& ctx, const std::string& name) {
    Node* n = ctx.GetScene().CreateNode(name);
    n->persistent = true;
    n->AddComponent<Group>();
    return n;
}

// Registers a screen only after its build succeeds. On failure the node made for it is destroyed,
// so the next request starts again from the template.
UiCanvas* UiController::Keep(GameContext& ctx, const std::string& name, UiCanvas* screen,
                             const nlohmann::json& tpl) {
    std::string error;
    if (!screen->BuildFromTemplate(tpl, error)) {
        ctx.log.Error(std::string(VornResourcesHelper::VornRelativeResourcesLocation) + name +
                      ".json: " + error);
        screen->GetNode().Destroy();
        return nullptr;
    }
    auto& s = State(ctx);
    s.UiCanvases[name] = screen;
    s.alive[name] = screen->GetNode().AliveToken();
    return screen;
}

namespace {
// An absent key is fine and leaves the caller's default in `out`; a value of the wrong form fails
// with a reason, also leaving `out` alone.
bool ReadColor(const nlohmann::json& tpl, const char* key, Color& out, std::string& error) {
    auto it = tpl.find(key);
    if (it == tpl.end()) return true;
    if (!it->is_string() || it->get<std::string>().size() != 7 || it->get<std::string>()[0] != '#') {
        error = std::string(key) + ": a colour like \"#1b2a1f\" is needed";
        return false;
    }
    unsigned v = 0;
    for (char c : it->get<std::string>().substr(1)) {
        // Each hex digit shifts the earlier ones up by four bits: "#1b2a1f" goes 0x1, 0x1b, 0x1b2
        // and ends as 0x1b2a1f.
        v <<= 4;
        if (c >= '0' && c <= '9')
            v |= static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            v |= static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            v |= static_cast<unsigned>(c - 'A' + 10);
        else {
            error = std::string(key) + ": a colour like \"#1b2a1f\" is needed";
            return false;
        }
    }
    out = Color::RGB(v);
    return true;
}
}  // namespace

bool LoadingScreen::BuildFromTemplate(const nlohmann::json& tpl, std::string& error) {
    if (!tpl.is_object()) {
        error = "the template must be an object";
        return false;
    }
    // These defaults stand for keys the template omits. All values are checked before the first
    // child node is made, so a bad template leaves nothing half built.
    Color back = Color::RGB(0x14231a), ink = colors::White;
    if (!ReadColor(tpl, "background", back, error) || !ReadColor(tpl, "textColor", ink, error)) return false;
    std::string label = "Loading...";
    if (auto it = tpl.find("text"); it != tpl.end()) {
        // The limit counts bytes, so accented or non-Latin text reaches it with fewer than 64
        // letters.
        if (!it->is_string() || it->get<std::string>().size() > 64) {
            error = "text: a line of at most 64 characters is needed";
            return false;
        }
        label = it->get<std::string>();
    }
    Node& root = GetNode();
    root.position = {ScreenInfo::kCanvasWidth / 2, ScreenInfo::kCanvasHeight / 2};
    screenObject = root.AddChild("Screen");
    screenObject->size = {ScreenInfo::kCanvasWidth, ScreenInfo::kCanvasHeight};
    auto* bg = screenObject->AddComponent<Image>();
    bg->shape = Shape::Rect;
    bg->color = back;
    Node* line = screenObject->AddChild("Text");
    line->size = {900, 120};
    auto* t = line->AddComponent<Text>();
    t->text = label;
    t->fontSize = 64;
    t->bold = true;
    t->color = ink;
    // Starts hidden; OnDisplay toggles this child and leaves the root node as it is.
    screenObject->SetActive(false);
    return true;
}

void LoadingScreen::OnDisplay(bool show) {
    if (!screenObject) return;
    // Over everything the scene has made since the screen was first built.
    if (show) GetNode().SetAsLastSibling();
    screenObject->SetActive(show);
}

// Either value of `show` builds the screen if none is live yet, so even a hide can load the
// template.
void LoadingScreenController::Display(GameContext& ctx, bool show) {
    if (LoadingScreen* s = GetLoadingScreen(ctx)) s->Display(show);
}

}  // namespace lk
