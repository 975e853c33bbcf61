/*
 * Puts the question of leaving over the game, on a card looked up by name under the scene's
 * Screens node and built there when it is missing. The buttons are wired once, at building time,
 * and Yes finds what to run through a component on the card that each call refreshes.
 */
#include "app/QuitConfirm.h"

#include "engine/scene/Component.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "presentation/Palette.h"
#include "presentation/UIScreen.h"
#include "presentation/UiKit.h"

namespace lk {

namespace {
// What Yes does, kept on the card: the latest asker's quit is the one that runs.
class QuitAction : public Component {
  public:
    std::function<void()> quit;
    std::string TypeName() const override { return "QuitAction"; }
};
}  // namespace

UIScreen* AskToQuit(GameContext& ctx, std::function<void()> quit) {
    Node* screens = nullptr;
    for (auto& root : ctx.GetScene().Root().Children())
        if (root->name == "Canvas") screens = root->Find("Screens");
    if (!screens) return nullptr;
    Node* node = screens->FindChild("QuitConfirm");
    QuitAction* action = node ? node->GetComponent<QuitAction>() : nullptr;
    UIScreen* screen = node ? node->GetComponent<UIScreen>() : nullptr;
    // Both components must be there for the node to count as the card; otherwise a new one is
    // built.
    if (!action || !screen) {
        ui::CardScreen card = ui::Card(screens, "QuitConfirm", "Leave?", {860, 720});
        screen = card.screen;
        action = screen->GetNode().AddComponent<QuitAction>();
        Text* ask = ui::Label(card.body, "Question", {0, -140}, {760, 170},
                              "Leave the lair for now?\nYour monsters keep earning while you are away.", 40,
                              palette::Ink, false);
        ask->outlineWidth = 0;
        ask->minFontSize = 36;
        // Runs what the action holds when the button is pressed, not what it held when the button
        // was made. An empty function only closes the card.
        ui::PillButton(card.body, "Yes", {-190, 120}, {320, 120}, "Yes", palette::Red, [screen, action] {
            screen->CloseInstant();
            if (action->quit) action->quit();
        });
        ui::PillButton(card.body, "No", {190, 120}, {320, 120}, "No", palette::Green,
                       [screen] { screen->Close(); });
    }
    action->quit = std::move(quit);
    if (!screen->IsOpen()) screen->Open();
    return screen;
}

}  // namespace lk
