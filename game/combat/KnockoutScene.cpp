/*
 * Builds the on-screen side of monster knockouts and wires it to the two components that run it.
 * BuildKnockout makes a layer above the board, then the MonsterKnockoutManager with its countdown
 * dials and revive card, then the AutoReviver with its progress ring. Each component is added to
 * an inactive node, given its widgets, switched on and only then told its time from the content.
 * The widgets hold no knockout state of their own; the manager and reviver get pointers to them.
 */
#include "game/combat/KnockoutScene.h"

#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/combat/AutoReviver.h"
#include "game/combat/KnockoutTimer.h"
#include "game/combat/MonsterKnockoutManager.h"
#include "presentation/DynamicValueManager.h"
#include "presentation/Palette.h"
#include "presentation/UIScreen.h"
#include "presentation/UiKit.h"

#include <cmath>

namespace lk {

namespace {

// Where a dial sits from a fallen figure's feet: up by its shoulder, clear of the health bar.
constexpr Vec2 kDialOffset{78, -128};

Image* Disc(Node* parent, const std::string& name, float diameter, Color color) {
    Node* n = parent->AddChild(name);
    n->size = {diameter, diameter};
    auto* img = n->AddComponent<Image>();
    img->shape = Shape::Circle;
    img->color = color;
    // Decoration only: the disc takes no taps, so it does not get in the way of what lies under
    // it.
    img->raycastTarget = false;
    return img;
}

// A small dark dial over the sleeper: a blue ring that empties as it recovers, and "Zz".
KnockoutTimer* MakeCountdown(Node* holder) {
    Node* root = holder->GetScene().CreateNode("KnockoutTimer", holder);
    root->size = {104, 104};
    auto* timer = root->AddComponent<KnockoutTimer>();
    timer->offset = kDialOffset;
    Node* dial = root->AddChild("Dial");
    // The three discs are stacked from large to small, so their order matters. The 60 wide face
    // covers the middle of the 86 wide fill, leaving a blue ring 13 wide, with 9 of the dark back
    // outside it.
    Image* back = Disc(dial, "Back", 104, palette::Night.WithAlpha(0.92f));
    back->outlineColor = palette::Outline;
    back->outlineWidth = 5;
    back->shadow = 5;
    Image* fill = Disc(dial, "Fill", 86, palette::Gem);
    fill->fillMethod = FillMethod::Radial360;
    fill->gradientBottom = {0.7f, 0.8f, 0.9f, 1};
    Image* face = Disc(dial, "Face", 60, palette::Dusk.Shade(-0.35f));
    face->outlineColor = palette::Outline.WithAlpha(0.8f);
    face->outlineWidth = 3;
    Text* z = ui::Label(dial, "Zz", {2, 0}, {60, 52}, "Zz", 36, palette::Cream);
    z->minFontSize = 36;
    z->wrap = false;
    // The timer gets the dial node and the fill separately, since the fill is the one part that
    // shows the time left.
    timer->dial = dial;
    timer->fill = fill;
    return timer;
}

void SetFace(Image* img, Color face) {
    // The same top-to-bottom shading the kit gives a pill button of that colour.
    Color top = face.Shade(0.15f), bottom = face.Shade(-0.3f);
    // gradientBottom is a factor on the main colour, not a colour itself, so the bottom shade is
    // divided by the top one: 0.3 under 0.5 gives 0.6. The 0.001 floor avoids dividing by zero
    // when a channel is black.
    img->color = top;
    img->gradientBottom = {bottom.r / std::max(top.r, 0.001f), bottom.g / std::max(top.g, 0.001f),
                           bottom.b / std::max(top.b, 0.001f), 1};
}

// Lays out the card from top to bottom, then hands the manager the widgets that change. The
// description and cost start empty and the time at 00:00, as placeholders for the manager's own
// text.
void BuildReviveCard(Node* screens, MonsterKnockoutManager* manager) {
    ui::CardScreen card = ui::Card(screens, "Revive", "Knocked Out!", {920, 1260});
    Node* body = card.body;  // 840 x 1060, its centre 60 below the card's

    // The sleeper on a dusky bed, with a drowsy "Zzz" drifting over it.
    Image* bed =
        ui::Panel(body, "Bed", {0, -300}, {560, 400}, palette::Dusk.Shade(-0.1f), palette::Night, 44, 0);
    bed->raycastTarget = false;
    bed->outlineColor = palette::DuskLight;
    // An empty node where the manager can put the sleeping figure, drawn at 2.1 times its size. y
    // grows downward, so its origin at -185 lies 85 above the bed's lower edge at -100.
    Node* holder = body->AddChild("Holder");
    holder->position = {0, -185};
    holder->scale = {2.1f, 2.1f};
    Text* zzz = ui::Label(body, "Zzz", {180, -430}, {150, 90}, "Zzz", 64, palette::Gem);
    zzz->GetNode().rotation = -12;

    Text* desc = ui::Label(body, "Description", {0, -10}, {780, 150}, "", 46, palette::Ink, true);
    desc->outlineWidth = 0;
    desc->minFontSize = 36;

    Text* caption = ui::Label(body, "WakesIn", {0, 110}, {700, 56}, "Wakes up by itself in", 38,
                              palette::Ink.WithAlpha(0.8f), false);
    caption->outlineWidth = 0;
    caption->minFontSize = 36;
    Image* pill =
        ui::Panel(body, "Time", {0, 200}, {380, 110}, palette::Night.Shade(0.1f), palette::Night, 55, 0);
    pill->raycastTarget = false;
    pill->outlineColor = palette::GemDark;
    ui::Icon(&pill->GetNode(), "Clock", {-120, 0}, {76, 76}, "clock");
    Text* time = ui::Label(&pill->GetNode(), "Text", {40, 0}, {220, 90}, "00:00", 64, palette::Cream);
    time->wrap = false;
    time->minFontSize = 36;

    // The button keeps a plain pointer to the manager, so the manager must live as long as the
    // card does.
    Button* buy = ui::PillButton(body, "Purchase", {0, 390}, {600, 150}, "Wake now", palette::Green,
                                 [manager] { manager->PurchaseRevive(); });
    Image* face = buy->GetNode().GetComponent<Image>();
    // The name must match the child the kit gives its pill buttons, as the result is used straight
    // away.
    Node* label = buy->GetNode().FindChild("Label");
    // Moves the words left to make room for the price. The label now runs from -260 to 40 and the
    // price tag from 35 to 265, inside a button that reaches 300 each way.
    label->position = {-110, -2};
    label->size = {300, 110};
    label->GetComponent<Text>()->minFontSize = 36;
    Image* tag = ui::Panel(&buy->GetNode(), "Price", {150, 0}, {230, 104}, palette::Night.WithAlpha(0.75f),
                           palette::Night.WithAlpha(0.75f), 52, 0);
    tag->raycastTarget = false;
    tag->outlineColor = palette::Gem.Shade(-0.4f);
    tag->outlineWidth = 4;
    Text* cost = ui::Label(&tag->GetNode(), "Cost", {0, -2}, {210, 90}, "", 56, palette::Gem);
    cost->wrap = false;
    cost->minFontSize = 36;

    manager->reviveScreen = card.screen;
    manager->avatarHolder = holder;
    manager->descriptionText = desc;
    manager->timeText = time;
    manager->gemCostText = cost;
    manager->purchaseButton = buy;
    // Out of reach, the whole button goes to stone and the price fades.
    manager->showAffordable = [face, cost](bool affordable) {
        // Both widget pointers are captured by copy, because the locals are gone by the time this
        // is called. It can be called again and again, since each call sets both colours in full.
        SetFace(face, affordable ? palette::Green : palette::Stone);
        cost->color = affordable ? palette::Gem : palette::Cream.WithAlpha(0.7f);
    };
}

}  // namespace

// refs.managers is required. The canvas, board and screens may each be null: no canvas means no
// layer and no ring, and no screens means no revive card.
void BuildKnockout(GameContext&, const KnockoutSceneRefs& refs, const KnockoutContent& content) {
    // The dials and the reviver's ring sit just above the tiles, under spells, bars and cards.
    Node* layer = nullptr;
    if (refs.canvas) {
        layer = refs.canvas->AddChild("Knockouts");
        // Takes the place right after the board: with the board at 4, the layer goes to 5.
        if (refs.board) layer->SetSiblingIndex(refs.board->SiblingIndex() + 1);
    }

    Node* managerNode = refs.managers->AddChild("MonsterKnockoutManager");
    managerNode->SetActive(false);  // wire it before it wakes
    auto* manager = managerNode->AddComponent<MonsterKnockoutManager>();
    // The function itself is handed over, so a dial can be made for each sleeper when it is
    // needed.
    manager->timerTemplate = MakeCountdown;
    manager->timerHolder = layer;
    // Done while the manager is still inactive, so the card's widgets are in place when it wakes.
    if (refs.screens) BuildReviveCard(refs.screens, manager);
    managerNode->SetActive(true);
    manager->SetMaxKnockoutTime(content.maxKnockoutTime);

    Node* reviverNode = refs.managers->AddChild("AutoReviver");
    // Kept off while it is wired, for the same reason as the manager.
    reviverNode->SetActive(false);
    auto* reviver = reviverNode->AddComponent<AutoReviver>();
    if (layer) {
        Node* anchor = layer->AddChild("ReviveProgress");
        anchor->SetAsFirstSibling();  // under the dials
        auto* tracker = anchor->AddComponent<DynamicTrackingTarget>();
        tracker->id = "reviving";  // named after its flag: a spirit following it comes here
        Image* ring = Disc(anchor, "Ring", 196, palette::Green.WithAlpha(0.4f));
        ring->fillMethod = FillMethod::Radial360;
        // Starts empty, so no progress shows before the reviver has begun.
        ring->fillAmount = 0;
        ring->outlineColor = palette::GreenDark;
        ring->outlineWidth = 6;
        reviver->tracker = tracker;
        reviver->progressImage = ring;
    }
    reviverNode->SetActive(true);
    // Set even without a canvas, in which case the reviver has its time but no tracker or ring
    // from here.
    reviver->SetReviveTime(content.reviveTime);
}

}  // namespace lk
