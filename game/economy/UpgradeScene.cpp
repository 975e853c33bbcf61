/*
 * Builds the upgrades feature in one pass and ties its parts together. The manager comes first,
 * its records are filled from the content, and the card then gives each content entry a row whose
 * slot is stored in the matching record. The bottom bar's button gets the badge, a hint and the
 * click that opens the card. Last, the game controller is subscribed to both level events, so the
 * economy code needs no direct link to it.
 */
#include "game/economy/UpgradeScene.h"

#include "engine/anim/Tween.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/economy/UpgradeManager.h"
#include "game/economy/UpgradeSlot.h"
#include "presentation/Palette.h"
#include "presentation/UIScreen.h"
#include "presentation/UiKit.h"

namespace lk {

namespace {

// A hint that bobs up and down over what it points at, while it is shown.
Node* Hint(GameContext& ctx, Node* parent, const std::string& name, Vec2 pos, float rotation,
           const std::string& sprite) {
    Image* img = ui::Icon(parent, name, pos, {96, 96}, sprite, palette::Gold);
    Node* n = &img->GetNode();
    n->rotation = rotation;
    TweenSettings spec;
    spec.duration = 0.45f;
    spec.loops = -1;
    spec.yoyo = true;
    spec.ease = Ease::InOutSine;
    spec.unscaled = true;
    // With y growing downwards, t from 0 to 1 sinks the hint up to 20 points below pos, and the
    // yoyo brings it back.
    ctx.Tweens().Run(
        spec,
        [n, pos](float t) {
            n->position = {pos.x, pos.y + 20 * t};
        },
        {}, n);
    // Starts hidden; both callers put the node in upgradePrompts, which is how the manager reaches
    // it.
    n->SetActive(false);
    return n;
}

void BuildUpgradeScreen(GameContext& ctx, Node* screens, UpgradeManager* manager,
                        const UpgradeContent& content) {
    const Vec2 cardSize{980, 1600};
    ui::CardScreen card = ui::Card(screens, "Upgrades", "Upgrades", cardSize);
    Node* body = card.body;  // 900 x 1400, its centre 60 below the card's
    Text* hint =
        ui::Label(body, "Hint", {0, -650}, {860, 60}, "Spend gold on lasting power!", 38, palette::Ink, true);
    hint->outlineWidth = 0;

    Node* rows = body->AddChild("Rows");
    // The step is 232 + 24 = 256, so five rows sit at -484, -228, 28, 284 and 540. The last one
    // ends at 656, inside the body's lower edge at 700; a sixth would not fit.
    const float firstY = -484, step = UpgradeSlot::kHeight + 24;
    for (size_t i = 0; i < content.upgrades.size(); ++i) {
        const UpgradeEntry& e = content.upgrades[i];
        UpgradeSlot* slot = UpgradeSlot::Create(rows, UpgradeTypeName(e.type), e.icon);
        slot->GetNode().position = {0, firstY + step * static_cast<float>(i)};
        // Looked up by type, so the order of the content decides only where a row stands, not
        // which record it shows.
        Upgrade& u = manager->GetUpgrade(e.type);
        u.slot = slot;
        slot->upgradeType = e.type;
    }
    // Before the first upgrade ever, a hand points at the spawn-level row's price.
    Vec2 buy{UpgradeSlot::kWidth / 2 - 138, firstY + 110};
    // The spot is worked out from the first row, so the hand fits the spawn level only while that
    // entry leads the content.
    manager->upgradePrompts.push_back(Hint(ctx, body, "FirstUpgradeHint", buy, 0, "hand"));
    manager->upgradeScreen = card.screen;
}

}  // namespace

UpgradeManager* BuildUpgrades(GameContext& ctx, const UpgradeContent& content, Node* managers, Node* screens,
                              Node* bottomBar, GameManager* gm) {
    Node* node = managers->AddChild("UpgradeManager");
    node->SetActive(false);  // wire the records before it wakes
    auto* manager = node->AddComponent<UpgradeManager>();
    node->SetActive(true);
    for (const UpgradeEntry& e : content.upgrades) {
        Upgrade& u = manager->GetUpgrade(e.type);
        u.title = e.title;
        u.descriptionFormat = e.descriptionFormat;
        u.localisationID = e.localisationID;
        u.maxLevel = e.maxLevel;
    }
    if (screens) BuildUpgradeScreen(ctx, screens, manager, content);

    if (Node* button = bottomBar ? bottomBar->FindChild("upgrades") : nullptr) {
        Text* badge = ui::Badge(button, {button->size.x * 0.36f, -button->size.y * 0.36f});
        // Badge returns its text; the parent is taken so that the whole badge is switched, not
        // just the lettering.
        manager->notificationObject = badge->GetNode().Parent();
        // Turned by 180, the arrow points down at the button. Its centre rests 96 above the top
        // edge, and the bob brings it to 76.
        manager->upgradePrompts.push_back(
            Hint(ctx, button, "UpgradeHint", {0, -button->size.y * 0.5f - 96}, 180, "arrowUp"));
        if (auto* b = button->GetComponent<Button>())
            b->onClick.Subscribe([manager] { manager->OpenScreen(); });
    } else if (bottomBar) {
        ctx.log.Warning("The bottom bar has no \"upgrades\" button; the upgrades screen has no way in");
    }

    // The game controller turns every level into its spawn figures; the binding ends with it.
    if (gm) {
        // The token is weak: it does not keep the controller's node alive, it only tells the
        // handler whether gm may still be used.
        std::weak_ptr<void> alive = gm->GetNode().AliveToken();
        auto receive = [gm, alive](UpgradeType type, double effect, int level) {
            if (!alive.expired()) gm->Upgrade(type, effect, level);
        };
        // Both events are needed: OnUpgrade reports bought levels only, so without the second the
        // controller would miss levels set by a load or a prestige.
        UpgradeManager::OnUpgrade(ctx).Subscribe(receive);
        UpgradeManager::OnUpgradeLoaded(ctx).Subscribe(receive);
    }
    return manager;
}

}  // namespace lk
