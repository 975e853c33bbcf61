/*
 * Builds the player's way to a prestige reset: the card with its figures, the confirmation, the
 * main screen's icon and the multiplier on the top bar. A press on the card's Reset button
 * refreshes the figures and opens the confirmation, whose Yes button hands over to
 * PrestigeManager::PressConfirm. The manager's node stays inactive until its parts are wired,
 * because waking it refreshes them at once. Screens, icon and top bar are each optional, but the
 * managers node is required.
 */
#include "game/economy/PrestigeScene.h"

#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/economy/PrestigeManager.h"
#include "presentation/Palette.h"
#include "presentation/UIScreen.h"
#include "presentation/UiKit.h"

namespace lk {

namespace {

// One column of the card: a heading and the lines under it.
void Column(Node* body, const std::string& name, float x, const std::string& heading, Color color,
            const std::vector<std::string>& lines) {
    ui::PlainLabel(body, name, {x, 130}, {380, 56}, heading, 42, color);
    // Lines are 52 apart from y 195, so a sixth is centred at 455 and ends at 480. The Reset
    // button's top edge is at 490, so a seventh line would run into it.
    float y = 195;
    for (size_t i = 0; i < lines.size(); ++i, y += 52)
        ui::PlainLabel(body, name + std::to_string(i), {x, y}, {380, 50}, lines[i], 36, palette::Ink, false);
}

// The figures written here are placeholders; PrestigeManager::RefreshScreen replaces them when the
// card opens.
void BuildCard(Node* screens, PrestigeManager* m, PrestigeSceneParts& parts) {
    ui::CardScreen card = ui::Card(screens, "Prestige", "New Round", {960, 1420});
    Node* body = card.body;
    parts.screen = card.screen;
    m->screen = card.screen;

    // The wider circle comes first so that the smaller lies over it. Where both overlap, the gold
    // covers 1 - 0.82 * 0.75 = 0.385, against 0.18 in the outer ring, which gives a soft edge.
    for (auto [size, alpha] : {std::pair{300.0f, 0.18f}, {250.0f, 0.25f}}) {
        Image* halo = ui::Icon(body, "Halo", {0, -470}, {size, size}, "", palette::Gold.WithAlpha(alpha));
        halo->shape = Shape::Circle;
    }
    ui::Medallion(body, {0, -470}, 210, "crown");
    ui::PlainLabel(body, "GivesTitle", {0, -330}, {840, 56}, "A reset now gives", 40, palette::Dusk, false);
    m->toAddText = ui::PlainLabel(body, "ToAdd", {0, -255}, {840, 96}, "+0", 84, palette::GoldDark);
    m->toAddText->minFontSize = 48;
    ui::PlainLabel(body, "PointsWord", {0, -185}, {840, 50}, "prestige points", 38, palette::Dusk, false);
    m->heldText = ui::PlainLabel(body, "Held", {0, -115}, {840, 56}, "Points held: 0", 40, palette::Ink);
    m->multText = ui::PlainLabel(body, "Mult", {0, -45}, {840, 60}, "Income x1.00", 44, palette::Ink);
    // The 1% is the points / 100 + 1 of PrestigeManager::MultiplierAfter: 37 points give x1.37.
    // The text is fixed and must change along with that rule.
    ui::PlainLabel(body, "Each", {0, 25}, {840, 50}, "Each point: +1% income; upgrades cost less.", 36,
                   palette::Dusk, false);
    Image* rule = ui::Panel(body, "Rule", {0, 80}, {800, 8}, palette::ParchmentDark.Shade(-0.15f),
                            palette::ParchmentDark.Shade(-0.15f), 0, 0);
    rule->raycastTarget = false;
    // Both columns are plain text, so a change to what PrestigeManager::Reset gives up must be
    // made here too. At x -215 and 215, each 380 wide, they leave a gap of 50 in the middle.
    Column(
        body, "Keep", -215, "You keep", palette::Green.Shade(-0.35f),
        {"Gems", "Spirits and levels", "Achievements", "Infection level", "Stories seen", "Lifetime stats"});
    Column(body, "Lose", 215, "You lose", palette::RedDark, {"Gold", "The board", "Upgrades", "The zone"});
    // No action is attached yet: the press opens the confirmation, which is built after this card,
    // so BuildPrestige subscribes it.
    Button* reset = ui::PillButton(body, "Reset", {0, 560}, {520, 140}, "Reset", palette::Gold.Shade(-0.15f));
    reset->clickSound = "Click";
    parts.reset = reset;
    m->resetButton = reset;
}

void BuildConfirm(Node* screens, PrestigeManager* m, PrestigeSceneParts& parts) {
    ui::CardScreen card = ui::Card(screens, "PrestigeConfirm", "Are you sure?", {840, 760});
    Node* body = card.body;
    parts.confirm = card.screen;
    m->confirmScreen = card.screen;
    ui::Medallion(body, {0, -170}, 170, "crown");
    // Empty until RefreshScreen writes the question with the current points.
    m->confirmText = ui::PlainLabel(body, "Text", {0, 0}, {740, 150}, "", 42, palette::Ink);
    UIScreen* confirm = card.screen;
    // Cancel closes only the confirmation, so the prestige card stays open.
    parts.confirmNo = ui::PillButton(body, "No", {-190, 220}, {320, 130}, "Cancel", palette::DuskLight,
                                     [confirm] { confirm->Close(); });
    // PressConfirm closes both screens itself and may delay the reset until the board has settled.
    parts.confirmYes = ui::PillButton(body, "Yes", {190, 220}, {320, 130}, "Reset", palette::Green,
                                      [m] { m->PressConfirm(); });
    parts.confirmYes->clickSound = "Positive";
}

}  // namespace

PrestigeSceneParts BuildPrestige(GameContext& ctx, const PrestigeSceneRefs& refs) {
    PrestigeSceneParts parts;
    Node* node = refs.managers->AddChild("PrestigeManager");
    node->SetActive(false);  // its parts are in place before it wakes
    auto* m = node->AddComponent<PrestigeManager>();
    parts.manager = m;
    if (refs.screens) {
        BuildCard(refs.screens, m, parts);
        BuildConfirm(refs.screens, m, parts);
        // Copied out of parts for the handler, since parts is a local that is gone by the time the
        // button is pressed.
        UIScreen* confirm = parts.confirm;
        parts.reset->onClick.Subscribe([m, confirm] {
            // Checked again at the press, so the confirmation never opens for less than
            // kMinimumPoints.
            if (!m->CanReset()) return;
            m->OpenScreen();  // the figures as they stand now
            confirm->Open();
        });
    }
    if (refs.iconParent) {
        Button* b = ui::RoundButton(refs.iconParent, "PrestigeIcon", {0, 0}, 124, "crown",
                                    palette::Gold.Shade(-0.25f), "Reset");
        Node* n = &b->GetNode();
        n->SetWorldPosition(refs.iconPosition);
        if (Node* label = n->FindChild("Caption"))
            if (auto* t = label->GetComponent<Text>()) t->minFontSize = 36;
        // When the icon and the screens share a parent, the icon takes the screens' place in the
        // order so that open cards are drawn over it.
        if (refs.screens && refs.screens->Parent() == refs.iconParent)
            n->SetSiblingIndex(refs.screens->SiblingIndex());
        b->onClick.Subscribe([m] { m->OpenScreen(); });
        parts.icon = b;
        m->icon = n;
    }
    if (refs.topBar) {
        Image* pill = ui::Panel(refs.topBar, "Prestige", refs.multiplierPosition, {150, 50},
                                palette::Night.WithAlpha(0.8f), palette::Night.WithAlpha(0.8f), 25, 0);
        pill->raycastTarget = false;
        m->topBarText =
            ui::PlainLabel(&pill->GetNode(), "Text", {0, 0}, {140, 46}, "x1.00", 36, palette::Gold);
    }
    // Waking runs OnEnable, whose Refresh shows or hides the icon and writes the real multiplier.
    // Done before the wiring, it would find null parts and leave the icon showing until gold next
    // changed.
    node->SetActive(true);
    // Stores a copy, so it comes after every field of parts has been filled.
    ctx.Statics<PrestigeSceneParts>() = parts;
    return parts;
}

}  // namespace lk
