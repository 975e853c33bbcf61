/*
 * Builds the boosts' part of the scene and connects it to a BoostManager. BuildBoosts gives the
 * manager its templates, wakes it, then creates the flying button, the running indicator and the
 * boost card. Each builder stores pointers to its widgets in the manager's fields, while the
 * widgets' callbacks capture the raw manager pointer, so the manager has to live as long as they
 * can fire. LoadBoostContent comes first: it parses the JSON and passes it to ReadBoostContent,
 * which fills the content that BuildBoosts takes.
 */
#include "game/economy/BoostScene.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Tween.h"
#include "engine/data/ContentReader.h"
#include "engine/core/Format.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/Bindings.h"
#include "game/board/CatalogueData.h"
#include "game/economy/BoostManager.h"
#include "game/rewards/AdButton.h"
#include "presentation/Palette.h"
#include "presentation/UIScreen.h"
#include "presentation/UiKit.h"

#include <cmath>

namespace lk {

using nlohmann::json;

namespace {

constexpr const char* kFile = "boosts.json";

// A golden star of rays behind an icon, turning once every `seconds`.
void SpinningStar(GameContext& ctx, Node* parent, const std::string& name, Vec2 pos, float size, Color color,
                  float seconds) {
    Image* star = ui::Icon(parent, name, pos, {size, size}, "");
    star->shape = Shape::Star;
    star->color = color;
    Node* n = &star->GetNode();
    TweenSettings spin;
    spin.duration = seconds;
    spin.loops = -1;
    spin.ease = Ease::Linear;
    spin.unscaled = true;
    // The linear ease keeps the speed even, a quarter of the time giving 90 degrees. Since 360
    // looks the same as 0, the jump back at each loop is not seen.
    ctx.Tweens().Run(
        spin, [n](float t) { n->rotation = 360 * t; }, {}, n);
}

// The button that flies in from the left edge with an offer, bobs while it waits, and flies out.
void BuildFlyingButton(GameContext& ctx, Node* layer, Vec2 rest, BoostManager* manager) {
    // The animation moves this holder rather than the button, so the glow and the button travel,
    // tilt and bob together.
    Node* holder = layer->AddChild("BoostButton");
    holder->position = rest;
    holder->size = {180, 180};
    SpinningStar(ctx, holder, "Glow", {0, -8}, 230, palette::Gold.WithAlpha(0.45f), 6);

    Button* b = ui::RoundButton(holder, "Button", {0, -8}, 150, "bolt", palette::Gold.Shade(-0.1f), "Boost!",
                                [manager] { manager->OpenBoostScreen(); });
    if (auto* face = b->GetNode().GetComponent<Image>()) face->outlineColor = palette::GoldDark.Shade(-0.5f);
    // This depends on RoundButton naming its icon child "Icon"; the lookup is used straight away,
    // without a null check.
    manager->buttonIcon = b->GetNode().FindChild("Icon")->GetComponent<Image>();
    manager->boostButton = holder;

    // With x 0 as the left edge, a holder 180 wide centred at -160 ends at -70 and its 230 wide
    // glow at -45, so both are out of view.
    const float off = -160;
    auto* anim = holder->AddComponent<Animator>();
    anim->AddState({"Hidden", 0, false, true,
                    [holder, rest, off](float) {
                        holder->position = {off, rest.y};
                        holder->scale = {1, 1};
                    },
                    ""});
    // Ends at the rest place with no tilt, which is where Idle begins, so the handover does not
    // jump. The scale is not set here and stays as the state before left it; Hidden and Out both
    // set 1.
    anim->AddState({"In", 0.55f, false, true,
                    [holder, rest, off](float t) {
                        holder->position = {Lerp(off, rest.x, Evaluate(Ease::OutBack, t)), rest.y};
                        holder->rotation = -30 * (1 - t);
                    },
                    "Idle"});
    anim->AddState({"Idle", 1.4f, true, true,
                    [holder, rest](float t) {
                        // One full sine per loop: 1.06 at t = 0.25, 0.94 at t = 0.75 and 1 at both
                        // ends, so the loop has no visible seam.
                        const float s = 1 + 0.06f * std::sin(t * 6.2831853f);
                        holder->position = rest;
                        holder->rotation = 0;
                        holder->scale = {s, s};
                    },
                    ""});
    anim->AddState({"Out", 0.45f, false, true,
                    [holder, rest, off](float t) {
                        holder->position = {Lerp(rest.x, off, Evaluate(Ease::InBack, t)), rest.y};
                        holder->scale = {1, 1};
                    },
                    "Hidden"});
    anim->SetDefaultState("Hidden");
    anim->AddTransition({"", "In", "In", true, true});
    anim->AddTransition({"", "Out", "Out", true, true});
    manager->buttonAnimator = anim;
    // Nothing in this function shows the button again; the manager holds the node as boostButton
    // for that.
    holder->SetActive(false);
}

// A round icon whose coloured ring empties as the boost runs, with the time left under it.
void BuildRunningIndicator(Node* layer, Vec2 pos, BoostManager* manager) {
    Node* root = layer->AddChild("BoostRunning");
    root->position = pos;
    root->size = {140, 190};
    Image* back = ui::Panel(root, "Back", {0, 0}, {124, 124}, palette::Night, palette::Night, 0, 8);
    back->shape = Shape::Circle;
    back->outlineColor = palette::Outline;
    back->outlineWidth = 5;
    back->raycastTarget = false;
    Image* fill = ui::Icon(root, "Fill", {0, 0}, {114, 114}, "", palette::Gold);
    fill->shape = Shape::Circle;
    fill->fillMethod = FillMethod::Radial360;
    // Covers the middle of the fill disc and leaves a ring (114 - 86) / 2 = 14 wide. It has to be
    // added after Fill and before Icon to lie between them.
    Image* inner = ui::Icon(root, "Inner", {0, 0}, {86, 86}, "", palette::Night.Shade(0.12f));
    inner->shape = Shape::Circle;
    Image* icon = ui::Icon(root, "Icon", {0, 0}, {64, 64}, "bolt");
    Image* pill = ui::Panel(root, "TimePill", {0, 86}, {140, 56}, palette::Night.WithAlpha(0.9f),
                            palette::Night.WithAlpha(0.9f), 28, 0);
    pill->outlineColor = palette::Gold.Shade(-0.3f);
    pill->outlineWidth = 3;
    pill->raycastTarget = false;
    Text* time = ui::Label(&pill->GetNode(), "Time", {0, -1}, {124, 50}, "0:00", 38, palette::Cream);
    time->wrap = false;
    // A tap on it says how long is left, as the bottom bar's button does.
    auto* b = root->AddComponent<Button>();
    b->onClick.Subscribe([manager] { manager->PressBarButton(); });
    // A transparent image over the root's whole area gives the button something to be tapped on,
    // since the back disc and the time pill are set to ignore taps.
    auto* catcher = root->AddComponent<Image>();
    catcher->color = colors::Clear;
    manager->boostRunningRoot = root;
    manager->runningIcon = icon;
    manager->runningIconFillbar = fill;
    manager->runningTimeText = time;
    root->SetActive(false);
}

void BuildBoostScreen(GameContext& ctx, Node* screens, BoostManager* manager) {
    ui::CardScreen card = ui::Card(screens, "Boost", "Boost!", {860, 1140});
    Node* body = card.body;  // 780 x 940, its centre 60 below the card's
    manager->boostScreen = card.screen;
    manager->boostTitle = card.title;

    // Added before the medal so that it lies behind it; at 420 against 290 it reaches 65 past the
    // disc on each side.
    SpinningStar(ctx, body, "Rays", {0, -250}, 420, palette::Gold.WithAlpha(0.55f), 10);

    Image* disc = ui::Panel(body, "Medal", {0, -250}, {290, 290}, palette::Red, palette::RedDark, 0, 10);
    disc->shape = Shape::Circle;
    disc->gradientBottom = {0.7f, 0.7f, 0.7f, 1};
    disc->outlineWidth = 8;
    disc->raycastTarget = false;
    manager->boostImageBack = disc;
    manager->boostImage = ui::Icon(&disc->GetNode(), "Icon", {0, 0}, {190, 190}, "bolt");

    Image* ribbon =
        ui::Panel(body, "Supercharged", {0, -55}, {480, 92}, palette::Gold, palette::GoldDark, 46, 6);
    ribbon->raycastTarget = false;
    ribbon->outlineColor = palette::Outline;
    manager->supercharged = &ribbon->GetNode();
    manager->superchargedBack = ribbon;
    manager->superchargedText =
        ui::Label(&ribbon->GetNode(), "Text", {0, -2}, {450, 76}, "SUPERCHARGED", 48, colors::White, true);

    Text* text = ui::Label(body, "Description", {0, 105}, {720, 170}, "", 50, palette::Ink, true);
    text->outlineWidth = 0;
    text->minFontSize = 36;
    manager->boostText = text;

    Text* free = ui::Label(body, "FreeSupers", {0, 215}, {720, 50}, "", 38, palette::GemDark, true);
    free->outlineWidth = 0;
    free->GetNode().SetActive(false);
    manager->freeSupersText = free;

    // Activation hangs on completeEvent and not on a plain click, so the AdButton decides when
    // PressActivate runs.
    AdButton* activate = AdButton::Create(body, "Activate", {0, 340}, {460, 140}, "boost");
    activate->completeEvent.Subscribe([manager] { manager->PressActivate(); });
    manager->activateButton = activate;
}

}  // namespace

// Names are looked up in the bindings as they stand during this call, so the receivers must be
// registered before the content is read.
bool ReadBoostContent(const json& root, BoostContent& out, std::string& error) {
    return ReadBoostContent(root, out, error,
                            [](const std::string& name) { return Bindings::Game().Has(name); });
}

// When the file cannot be loaded, this returns before out is touched, with error passed to the
// reader for the reason.
bool LoadBoostContent(const std::string& contentDir, BoostContent& out, std::string& error) {
    json root;
    if (!ContentReader::LoadFile(contentDir + "/" + kFile, root, error)) return false;
    return ReadBoostContent(root, out, error);
}

BoostManager* BuildBoosts(GameContext& ctx, const BoostSceneRefs& refs, const BoostContent& content) {
    Node* node = refs.managers->AddChild("BoostManager");
    node->SetActive(false);  // the templates are in place before it wakes
    auto* manager = node->AddComponent<BoostManager>();
    manager->boostTemplates = content.templates;
    // The widgets are built after this, so code that runs on waking can use the templates but not
    // the widget pointers.
    node->SetActive(true);

    if (refs.canvas) {
        // Above the board and the bars, under the screens and the toast.
        Node* layer = refs.canvas->AddChild("Boosts");
        // Taking the screens' index puts the layer just before them. An index means something only
        // among siblings, hence the check for a shared parent.
        if (refs.screens && refs.screens->Parent() == refs.canvas)
            layer->SetSiblingIndex(refs.screens->SiblingIndex());
        // Half the height is taken off the centre to get the top edge: a centre at 800 and a
        // height of 1000 give 300, which puts the boosts at y 550. Without a battle node the top
        // counts as 160 and they sit at 410.
        const float battleTop =
            refs.battle ? refs.battle->WorldPosition().y - refs.battle->size.y / 2 : 160.0f;
        // Left of the first hunter, clear of the zone label and the income line, under the
        // vault's button. An offer and a running boost never show at once: they share the place.
        const Vec2 place{92, battleTop + 250};
        BuildFlyingButton(ctx, layer, place, manager);
        BuildRunningIndicator(layer, place, manager);
    }
    if (refs.screens) BuildBoostScreen(ctx, refs.screens, manager);

    if (Node* button = refs.bottomBar ? refs.bottomBar->FindChild("boosts") : nullptr) {
        // The offset is a share of the button's size, so the badge stays near the upper right
        // corner: (36, -36) on a 100 by 100 button.
        Text* badge = ui::Badge(button, {button->size.x * 0.36f, -button->size.y * 0.36f});
        // The manager gets the label's parent, so that switching it affects the whole badge and
        // not just its text.
        manager->notificationObject = badge->GetNode().Parent();
        if (auto* b = button->GetComponent<Button>())
            b->onClick.Subscribe([manager] { manager->PressBarButton(); });
    } else if (refs.bottomBar) {
        ctx.log.Warning(
            "The bottom bar has no \"boosts\" button; offers can only be taken from the flying button");
    }
    return manager;
}

}  // namespace lk
