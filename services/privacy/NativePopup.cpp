#include "services/privacy/NativePopup.h"

#include "engine/platform/Device.h"
#include "engine/run/MainThreadQueue.h"

#include "engine/scene/GameContext.h"
#include "engine/ui/Widgets.h"
#include "presentation/Palette.h"
#include "presentation/UiKit.h"

namespace lk {

NativePopup::State& NativePopup::Of(GameContext& ctx) {
    return ctx.Statics<State>();
}

Node* NativePopup::OpenNode(GameContext& ctx) {
    Node* n = Of(ctx).open;
    return n && !n->IsDestroyed() ? n : nullptr;
}

void NativePopup::Close(GameContext& ctx) {
    if (Node* n = OpenNode(ctx)) n->Destroy();
    Of(ctx).open = nullptr;
}

void NativePopup::OpenDialog(GameContext& ctx, const std::string& title, const std::string& message,
                             const std::string& ok, std::function<void()> okAction) {
    Open(ctx, title, message, {{ok, std::move(okAction)}});
}

void NativePopup::OpenDialog(GameContext& ctx, const std::string& title, const std::string& message,
                             const std::string& yes, const std::string& no, std::function<void()> yesAction,
                             std::function<void()> noAction) {
    Open(ctx, title, message, {{yes, std::move(yesAction)}, {no, std::move(noAction)}});
}

void NativePopup::OpenDialog(GameContext& ctx, const std::string& title, const std::string& message,
                             const std::string& accept, const std::string& neutral,
                             const std::string& decline, std::function<void()> acceptAction,
                             std::function<void()> neutralAction, std::function<void()> declineAction) {
    Open(ctx, title, message,
         {{accept, std::move(acceptAction)},
          {neutral, std::move(neutralAction)},
          {decline, std::move(declineAction)}});
}

void NativePopup::DisplayGenericSomethingWentWrongCheckInternetDialog(GameContext& ctx) {
    OpenDialog(ctx, "Oops!", "Something went wrong. Please check your internet connection", "OK", nullptr);
}

void NativePopup::Open(GameContext& ctx, const std::string& title, const std::string& message,
                       std::vector<std::pair<std::string, std::function<void()>>> buttons) {
    Close(ctx);  // one dialog at a time: a new one replaces the old
    // In a window the system's own alert asks. Its press runs on the next frame, so that an
    // action that asks again (reading the terms) opens a fresh alert rather than one inside another.
    if (ctx.device) {
        std::vector<std::string> labels;
        for (auto& b : buttons) labels.push_back(b.first);
        const int pressed = ctx.device->ShowMessageBox(title, message, labels);
        if (pressed >= 0 && pressed < static_cast<int>(buttons.size())) {
            ++Of(ctx).opened;
            ++Of(ctx).systemAlerts;
            if (auto run = std::move(buttons[static_cast<size_t>(pressed)].second))
                ctx.MainThread().Post(std::move(run));
            return;
        }
        // No system alert here, or it was closed without an answer: the question stays on
        // screen as the game's own card, so nothing is dismissed unanswered.
    }
    // A root of its own, created last, so it is drawn over every screen and takes every press.
    Node* root = ctx.GetScene().CreateNode("NativePopup");
    root->position = {540, 960};
    root->size = {1080, 1920};
    auto* dim = root->AddComponent<Image>();
    dim->shape = Shape::Rect;
    dim->color = colors::Black.WithAlpha(0.62f);
    root->AddComponent<Group>();
    const float rows = buttons.size() > 2 ? 2 : 1;
    const Vec2 size{900, 620 + (rows - 1) * 150};
    Image* card = ui::Panel(root, "Card", {0, 0}, size, palette::Parchment, palette::ParchmentDark, 44, 18);
    card->outlineWidth = 8;
    Node* c = &card->GetNode();
    Image* header = ui::Panel(c, "Header", {0, -size.y / 2 + 20}, {size.x * 0.78f, 120}, palette::DuskLight,
                              palette::Dusk, 40, 8);
    ui::Label(&header->GetNode(), "Title", {0, -2}, {size.x * 0.7f, 96}, title, 60, palette::Cream);
    ui::Label(c, "Message", {0, -size.y / 2 + 250}, {size.x - 120, 220}, message, 46, palette::Ink, false);
    Node* row = c->AddChild("Buttons");
    row->position = {0, size.y / 2 - 110 - (rows - 1) * 150};
    const Color faces[] = {palette::Green, palette::Blue, palette::Red};
    const size_t n = buttons.size();
    for (size_t i = 0; i < n; ++i) {
        // Two side by side; a third goes under them.
        const bool third = i == 2;
        const float x = n == 1 || third ? 0.0f : (i == 0 ? -200.0f : 200.0f);
        const float y = third ? 150.0f : 0.0f;
        auto action = std::make_shared<std::function<void()>>(std::move(buttons[i].second));
        ui::PillButton(row, "Button" + std::to_string(i), {x, y}, {360, 120}, buttons[i].first, faces[i % 3],
                       [&ctx, action] {
                           auto run = *action;
                           Close(ctx);  // forgets every action of this dialog
                           if (run) run();
                       });
    }
    Of(ctx).open = root;
    ++Of(ctx).opened;
}

}  // namespace lk
