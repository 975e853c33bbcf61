/*
 * Builds the pop-up's buttons anew at each opening and takes them down at the next click. Setup
 * clears the old entries, sizes and places the menu, and adds one button for each ContextOption.
 * The menu's own node doubles as the open flag: Setup activates it, CloseList deactivates it and
 * IsOpen reads it.
 */
#include "story/editor/StoryContextMenu.h"

#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/InputSystem.h"
#include "engine/ui/Widgets.h"
#include "presentation/UiKit.h"
#include "story/editor/EditorLook.h"

#include <algorithm>

namespace lk {

void StoryContextMenu::Setup(const std::vector<ContextOption>& entries, Vec2 screenPosition) {
    CloseList();
    Node& menu = GetNode();
    menu.SetActive(true);
    menu.SetAsLastSibling();
    const float h = entries.size() * entryHeight + 16;
    menu.size = {entryWidth + 16, h};
    // The menu opens to the lower right of the pointer, kept on the screen.
    const Vec2 canvas{Ctx().screen.canvasWidth, Ctx().screen.canvasHeight};
    Vec2 at{screenPosition.x + menu.size.x / 2, screenPosition.y + h / 2};
    at.x = std::min(at.x, canvas.x - menu.size.x / 2 - 4);
    at.y = std::min(at.y, canvas.y - h / 2 - 4);
    menu.position = at;
    Node* parent = entriesParent ? entriesParent : &menu;
    for (size_t i = 0; i < entries.size(); ++i) {
        const ContextOption& o = entries[i];
        Node* n = parent->AddChild("Entry" + std::to_string(i));
        // Places are measured from the menu's centre, with y growing downwards. Three entries of
        // height 64 give h = 208, so their centres lie at -64, 0 and 64, with 8 units free above
        // and below the column.
        n->position = {0, -h / 2 + 8 + entryHeight * (i + 0.5f)};
        n->size = {entryWidth, entryHeight - 6};
        auto* img = n->AddComponent<Image>();
        img->shape = Shape::RoundedRect;
        img->cornerRadius = 12;
        img->color = Color::RGB(0x3a2a55);
        img->gradientBottom = {0.8f, 0.8f, 0.8f, 1};
        ui::Label(n, "Label", {0, 0}, {entryWidth - 30, entryHeight - 10}, o.displayTag, 30, colors::White,
                  true, HAlign::Left);
        auto* b = n->AddComponent<Button>();
        b->pressScale = 0.97f;
        // The action is copied into the handler, because the entries list belongs to the caller
        // and may be gone by the time of the click.
        auto action = o.onClickAction;
        b->onClick.Subscribe([this, action] {
            if (action) action();
            CloseList();
        });
        currentOptions.push_back(b);
    }
    openedFrame_ = Ctx().time.frameCount;
}

void StoryContextMenu::CloseList() {
    for (Button* b : currentOptions) b->GetNode().Destroy();
    currentOptions.clear();
    GetNode().SetActive(false);
}

bool StoryContextMenu::IsOpen() const {
    return GetNode().ActiveSelf();
}

std::vector<std::string> StoryContextMenu::Captions() const {
    std::vector<std::string> out;
    for (Button* b : currentOptions)
        if (auto* l = b->GetNode().FindChild("Label"))
            if (auto* t = l->GetComponent<Text>()) out.push_back(t->text);
    return out;
}

void StoryContextMenu::Update(float) {
    // Input is ignored in the frame of the opening, so the click that opened the menu does not
    // close it at once.
    if (Ctx().time.frameCount <= openedFrame_) return;
    InputSystem& in = Ctx().Input();
    // The next click anywhere closes the menu; an entry's own click has run by now.
    if (in.GetButtonUp(PointerButton::Primary) || in.GetButtonDown(PointerButton::Secondary) ||
        in.GetButtonDown(PointerButton::Middle))
        CloseList();
}

}  // namespace lk
