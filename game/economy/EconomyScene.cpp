/*
 * Builds the economy's part of the scene: the managers for balances, statistics and achievements,
 * the achievements card, and the links from the two bars to them. Each manager is created first,
 * then given its content and the widgets it drives. The last step starts a new game's economy
 * unless the context already has a save manager, so a scene that loads saves must register that
 * manager before calling BuildEconomy.
 */
#include "game/economy/EconomyScene.h"

#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/economy/AchievementManager.h"
#include "game/economy/AchievementSlot.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/StatTracker.h"
#include "persistence/SaveManager.h"
#include "presentation/Palette.h"
#include "presentation/ScrollView.h"
#include "presentation/UIScreen.h"
#include "presentation/UiKit.h"

namespace lk {

using nlohmann::json;

namespace {

// Clear press catchers above and below the list window: a row half scrolled out of the window
// is cut off on screen, and these keep its hidden part from taking presses too.
void GuardOutside(Node* card, float windowTop, float windowBottom) {
    // Takes the top and bottom edges, with y growing downwards, and turns them into a centre and a
    // height. The width of 2400 reaches well past both sides of the card.
    auto guard = [card](const std::string& name, float y0, float y1) {
        Node* g = card->AddChild(name);
        g->position = {0, (y0 + y1) / 2};
        g->size = {2400, y1 - y0};
        auto* img = g->AddComponent<Image>();
        img->shape = Shape::Rect;
        img->color = colors::Clear;
    };
    guard("GuardTop", windowTop - 2400, windowTop);
    guard("GuardBottom", windowBottom, windowBottom + 2400);
    // The close button stays on top of everything on the card.
    if (Node* close = card->FindChild("Close")) close->SetAsLastSibling();
}

void BuildAchievementScreen(Node* screens, AchievementManager* manager) {
    const Vec2 cardSize{980, 1560};
    ui::CardScreen card = ui::Card(screens, "Achievements", "Achievements", cardSize);
    Node* body = card.body;  // 900 x 1360, its centre 60 below the card's
    Text* hint = ui::Label(body, "Hint", {0, -640}, {860, 60}, "Reach a goal, collect its reward!", 38,
                           palette::Ink, true);
    hint->outlineWidth = 0;

    const Vec2 windowPos{0, 40}, windowSize{900, 1280};
    // The well is 16 larger than the list each way, which leaves a rim of 8 on every side. It is
    // decoration only, so it takes no presses.
    Image* well = ui::Panel(body, "ListWell", windowPos, windowSize + Vec2{16, 16},
                            palette::ParchmentDark.Shade(-0.2f), palette::ParchmentDark.Shade(-0.35f), 34, 0);
    well->raycastTarget = false;
    well->outlineWidth = 4;
    ScrollView* list = ScrollView::Create(body, "List", windowPos, windowSize);
    list->spacing = 18;

    // The guards hang on the card and the list on the body, so the body's offset is added: 60 + 40
    // - 640 = -540. The window then runs from -540 to 740, and the upper guard from -2940 to -540.
    const float windowTop = body->position.y + windowPos.y - windowSize.y / 2;
    GuardOutside(card.card, windowTop, windowTop + windowSize.y);

    manager->achievementScreen = card.screen;
    manager->rowParent = list->content;
    manager->rowList = list;
    // Rows are named by how many children the parent has at that moment, so an empty list starts
    // with Row0.
    manager->rowTemplate = [](Node* parent) {
        return AchievementSlot::Create(parent, "Row" + std::to_string(parent->ChildCount()));
    };
}

}  // namespace

void BuildEconomy(GameContext& ctx, const EconomyContent& content, Node* managers, Node* screens,
                  Node* bottomBar, Node* topBar) {
    // The counters stay null when there is no top bar or it lacks these nodes.
    auto* currency = managers->AddChild("CurrencyController")->AddComponent<CurrencyController>();
    if (topBar) {
        if (Node* n = topBar->Find("Gold/Amount")) currency->currencyIndicator = n->GetComponent<Text>();
        if (Node* n = topBar->Find("Gems/Amount")) currency->diamondIndicator = n->GetComponent<Text>();
    }

    auto* stats = managers->AddChild("StatTracker")->AddComponent<StatTracker>();
    // The ids, like the achievements below, must be in place before StartNewGameEconomy calls
    // LoadDefault at the end.
    stats->ids = content.statIds;

    auto* achievements = managers->AddChild("AchievementManager")->AddComponent<AchievementManager>();
    achievements->achievements = content.achievements;
    if (screens) BuildAchievementScreen(screens, achievements);
    // The button is null both without a bar and with a bar that lacks it; only the second case
    // logs the warning below.
    if (Node* button = bottomBar ? bottomBar->FindChild("achievements") : nullptr) {
        // Puts the badge towards the button's upper right corner: on a 100 x 100 button it sits 36
        // right of the centre and 36 above it.
        Text* count = ui::Badge(button, {button->size.x * 0.36f, -button->size.y * 0.36f});
        // Badge returns the count's text, so the node around it is reached through its parent.
        achievements->notification = count->GetNode().Parent();
        achievements->notificationCount = count;
        if (auto* b = button->GetComponent<Button>())
            b->onClick.Subscribe([achievements] { achievements->OpenScreen(); });
    } else if (bottomBar) {
        ctx.log.Warning(
            "The bottom bar has no \"achievements\" button; the achievements screen has no way in");
    }

    // A scene with a save manager leaves the new game, or the loaded one, to it.
    if (!SaveManager::Instance(ctx)) StartNewGameEconomy(ctx);
}

// Finds the managers through the context, so they must be registered by then; one that is absent
// is skipped.
void StartNewGameEconomy(GameContext& ctx) {
    if (auto* c = CurrencyController::Instance(ctx)) c->LoadDefault();
    if (auto* s = StatTracker::Instance(ctx)) s->LoadDefault();
    if (auto* a = AchievementManager::Instance(ctx)) a->LoadDefault();
}

}  // namespace lk
