/*
 * Builds the chest and gift managers with their screens, and loads the content they run on.
 * BuildChests creates the manager first and passes it to BuildChestScreen, which makes the widgets
 * and stores pointers to them in the manager's public fields; the buttons call back into the
 * manager. Chest screen positions are measured from the middle of a 1080 by 1920 root, y growing
 * downwards, so -470 is high and 740 low. BuildGifts fills its table before the node wakes and
 * adds the screen afterwards. Chests load before gifts, whose reader takes the chest count.
 */
#include "game/rewards/ChestScene.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Particles.h"
#include "engine/anim/Tween.h"
#include "engine/data/ContentReader.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/Bindings.h"
#include "game/economy/BoostManager.h"
#include "game/rewards/ChestDisplay.h"
#include "game/rewards/ChestManager.h"
#include "game/rewards/GiftManager.h"
#include "game/rewards/SpiritCounter.h"
#include "presentation/Palette.h"
#include "presentation/UIScreen.h"
#include "presentation/UiKit.h"

#include <cmath>

namespace lk {

using nlohmann::json;

namespace {

// A sunburst of soft golden rays fading outwards, turning slowly.
Node* Rays(GameContext& ctx, Node* parent, const std::string& name, Vec2 pos, float radius, Color color,
           float seconds, int count = 12) {
    Node* holder = parent->AddChild(name);
    holder->position = pos;
    for (int i = 0; i < count; ++i) {
        Node* arm = holder->AddChild("Ray" + std::to_string(i));
        // Spreads the rays evenly over the circle: 12 rays stand 30 degrees apart, 9 stand 40
        // apart.
        arm->rotation = 360.0f * static_cast<float>(i) / static_cast<float>(count);
        // Each ray hangs off a turned arm, half a radius from the centre, so it reaches from the
        // centre to the rim. A radius of 420 gives a ray about 134 wide and 420 long, centred 210
        // out.
        Image* ray = ui::Icon(arm, "Ray", {0, radius / 2}, {radius * 0.32f, radius}, "", color);
        ray->shape = Shape::Triangle;
        ray->gradientBottom = {1, 1, 1, 0};
        ray->raycastTarget = false;  // its tip at the centre, its wide end fading out
    }
    TweenSettings spin;
    spin.duration = std::abs(seconds);
    spin.loops = -1;
    // An even speed hides the join between loops, since a full turn ends at the angle where it
    // began.
    spin.ease = Ease::Linear;
    spin.unscaled = true;
    // The sign of seconds picks the direction and its size the time per turn, so 16 and -24 turn
    // against each other.
    const float turn = seconds < 0 ? -360.0f : 360.0f;
    ctx.Tweens().Run(
        spin, [holder, turn](float t) { holder->rotation = turn * t; }, {}, holder);
    return holder;
}

// The chest drops in, bobs while it waits, shakes and pops open.
Animator* ChestAnimator(Node* chest, Vec2 rest) {
    // The states chain by name: ChestIn runs on into Idle, and the "Open" trigger starts Opening,
    // Open and OpenIdle. Each pose is worked out from rest and t, never from the last frame, so a
    // state can be cut short without the chest drifting.
    auto* anim = chest->AddComponent<Animator>();
    anim->AddState({"Hidden", 0, false, true, [chest](float) { chest->scale = {0, 0}; }, ""});
    // Shares its length with the wait in OpeningSequence, so the button appears as the chest
    // settles. It drops from 420 above rest, here from -170 to 250, and grows from 0.7 to full
    // size.
    anim->AddState({"ChestIn", ChestManager::kChestInSeconds, false, true,
                    [chest, rest](float t) {
                        chest->position = {rest.x, rest.y - 420 * (1 - Evaluate(Ease::OutBounce, t))};
                        const float s = 0.7f + 0.3f * Evaluate(Ease::OutQuad, t);
                        chest->scale = {s, s};
                        chest->rotation = 0;
                    },
                    "Idle"});
    // One full sine wave per loop starts and ends at zero, so the bob repeats without a jump.
    // Width and height change in opposite directions, which gives a slight squash.
    auto bob = [chest, rest](float t) {
        const float w = std::sin(t * 6.2831853f);
        chest->position = {rest.x, rest.y + 8 * w};
        chest->scale = {1 + 0.015f * w, 1 - 0.015f * w};
        chest->rotation = 0;
    };
    anim->AddState({"Idle", 1.6f, true, true, bob, ""});
    // Three full swings that weaken as t rises; the sine is back at zero at the end, so the chest
    // stands straight when Open takes over.
    anim->AddState({"Opening", ChestManager::kOpenSeconds, false, true,
                    [chest, rest](float t) {
                        chest->position = rest;
                        chest->rotation = 7 * std::sin(t * 6.2831853f * 3) * (1 - 0.3f * t);
                        const float s = 1 - 0.08f * t;
                        chest->scale = {1 + 0.06f * t, s};
                    },
                    "Open"});
    // Half a sine wave swells the chest to 1.15 in the middle and brings it back to 1, the size at
    // which the bob of OpenIdle begins.
    anim->AddState({"Open", 0.3f, false, true,
                    [chest, rest](float t) {
                        chest->position = rest;
                        chest->rotation = 0;
                        const float s = 1 + 0.15f * std::sin(t * 3.1415927f);
                        chest->scale = {s, s};
                    },
                    "OpenIdle"});
    anim->AddState({"OpenIdle", 1.6f, true, true, bob, ""});
    anim->SetDefaultState("Hidden");
    // No source state is named, because Reveal sets the trigger from Idle for the first card and
    // from OpenIdle for later ones.
    anim->AddTransition({"", "Opening", "Open", true, true});
    return anim;
}

SpiritCounter* BuildCounter(Node* parent, Vec2 pos, Node* gemTarget) {
    Node* root = parent->AddChild("SpiritCounter");
    root->position = pos;
    root->size = {680, 100};
    Image* back =
        ui::Panel(root, "Back", {0, 0}, {680, 92}, palette::Night, palette::Night.Shade(-0.2f), 46, 8);
    back->outlineColor = palette::Outline;
    back->outlineWidth = 5;
    back->raycastTarget = false;
    // 16 smaller than the back in both directions, which leaves an even rim of 8 around the bar.
    Image* fill =
        ui::Panel(root, "Fill", {0, 0}, {664, 76}, palette::Green.Shade(0.2f), palette::GreenDark, 38, 0);
    fill->fillMethod = FillMethod::Horizontal;
    fill->fillAmount = 0;
    fill->raycastTarget = false;
    Text* text = ui::Label(root, "Count", {0, -2}, {600, 70}, "0/1", 48, palette::Cream);
    text->outlineColor = palette::Outline;
    text->outlineWidth = 4;
    Image* level = ui::Panel(root, "LevelUp", {250, -78}, {260, 64}, palette::Gold, palette::GoldDark, 32, 6);
    level->raycastTarget = false;
    // A child of the panel, so the single SetActive on levelUpText hides or shows both.
    ui::Label(&level->GetNode(), "Text", {0, -2}, {240, 56}, "LEVEL UP!", 38, colors::White)->outlineWidth =
        3;
    auto* counter = root->AddComponent<SpiritCounter>();
    counter->counterText = text;
    counter->counterDisplay = fill;
    counter->levelUpText = &level->GetNode();
    counter->gemTarget = gemTarget;
    level->GetNode().SetActive(false);
    root->SetActive(false);
    return counter;
}

void BuildChestScreen(GameContext& ctx, Node* screens, ChestManager* m, Node* gemTarget) {
    Node* root = screens->AddChild("Chest");
    // The middle of the screen; the children's positions count from here, so the pill at -770
    // stands 190 from the top edge.
    root->position = {540, 960};
    root->size = {1080, 1920};
    auto* dim = root->AddComponent<Image>();
    dim->shape = Shape::Rect;
    dim->color = palette::Dusk.Shade(-0.55f).WithAlpha(0.93f);
    dim->gradientBottom = {0.55f, 0.5f, 0.7f, 1};
    m->chestOverlay = root;

    // Glow, burst and flight start are placed relative to this point, so the chest and its effects
    // move together.
    const Vec2 chestAt{0, 250};
    // Slow rays behind the spirit's landing place, a warm glow round the chest.
    Rays(ctx, root, "Rays", {0, -470}, 420, palette::Gold.WithAlpha(0.30f), 16);
    Rays(ctx, root, "Rays2", {0, -470}, 330, palette::Cream.WithAlpha(0.18f), -24, 9);
    // The circles overlap and the smaller ones are stronger, so the glow is brightest in the
    // middle and fades in three steps.
    for (auto [size, alpha] : {std::pair{640.0f, 0.10f}, {500.0f, 0.12f}, {360.0f, 0.14f}}) {
        Image* glow = ui::Icon(root, "ChestGlow", {0, chestAt.y - 10}, {size, size * 0.8f}, "",
                               palette::Gold.WithAlpha(alpha));
        glow->shape = Shape::Circle;
        glow->raycastTarget = false;
    }

    Image* pill =
        ui::Panel(root, "CountPill", {0, -770}, {260, 96}, palette::Dusk, palette::Dusk.Shade(-0.3f), 48, 8);
    pill->outlineColor = palette::Gold.Shade(-0.3f);
    pill->outlineWidth = 4;
    pill->raycastTarget = false;
    m->countText = ui::Label(&pill->GetNode(), "Count", {0, -2}, {230, 80}, "", 52, palette::Cream);

    Node* chest = root->AddChild("ChestPicture");
    chest->position = chestAt;
    chest->size = {460, 460};
    // The animator moves the parent node while ChestDisplay changes only this child's sprite, so
    // the two do not disturb each other. Setup replaces the first sprite with the chest's own.
    Image* picture = ui::Icon(chest, "Picture", {0, 0}, {460, 460}, "chestWood");
    picture->raycastTarget = false;
    auto* display = chest->AddComponent<ChestDisplay>();
    display->picture = picture;
    m->chestDisplay = display;
    // Takes the same point as the node's position, because the states write the position
    // themselves and would undo a different one.
    m->chestAnimator = ChestAnimator(chest, chestAt);

    Node* burstNode = root->AddChild("OpenEffect");
    burstNode->position = {0, chestAt.y - 60};
    auto* burst = burstNode->AddComponent<ParticleBurst>();
    burst->burstCount = 50;
    burst->speedMax = 850;
    burst->sizeMax = 26;
    burst->lifetime = 1.1f;
    burst->gravity = 500;
    m->openEffect = burst;

    // The spirit flies from the chest's mouth up above the name plate.
    Node* holder = root->AddChild("Avatars");
    // New avatars are created under this node, and it also stands in for either flight end if that
    // is not set.
    m->avatarHolder = holder;
    Node* from = holder->AddChild("RevealFrom");
    from->position = {0, chestAt.y - 40};
    Node* to = holder->AddChild("RevealTo");
    // The plate below is centred at -150 and 230 high, so its top edge is at -265 and the figure
    // lands clear above it.
    to->position = {0, -470};
    m->revealFrom = from;
    m->revealTo = to;

    Image* plate = ui::Panel(root, "NamePlate", {0, -150}, {880, 230}, palette::Parchment,
                             palette::ParchmentDark, 40, 14);
    plate->outlineWidth = 8;
    plate->raycastTarget = false;
    Image* medal =
        ui::Panel(&plate->GetNode(), "Medal", {-330, 0}, {170, 170}, palette::Dusk, palette::Night, 0, 6);
    medal->shape = Shape::Circle;
    medal->outlineColor = palette::Outline;
    medal->outlineWidth = 5;
    medal->raycastTarget = false;
    m->spiritIcon = ui::Icon(&medal->GetNode(), "Icon", {0, 0}, {120, 120}, "paw");
    Text* name = ui::Label(&plate->GetNode(), "Name", {80, -4}, {660, 190}, "", 60, palette::Ink);
    name->outlineColor = palette::Outline;
    name->outlineWidth = 4;
    name->minFontSize = 40;
    m->nameText = name;
    // Medal, icon and name are children of the plate, so hiding this one node hides the whole
    // reveal.
    m->revealObject = &plate->GetNode();
    plate->GetNode().SetActive(false);

    m->spiritCounter = BuildCounter(root, {0, 560}, gemTarget);

    // The callback keeps a plain pointer, so the manager must outlive the button. What a press
    // does is decided by onButtonPress at that moment, not here.
    Button* main = ui::PillButton(root, "Button", {0, 740}, {440, 140}, "Open", palette::Green,
                                  [m] { m->PressButton(); });
    m->button = main;
    // Kept because the manager rewrites the label to "Open", "Next" or "Done", and OpenChest
    // compares it with "Done".
    m->buttonText = main->GetNode().FindChild("Label")->GetComponent<Text>();
    main->GetNode().SetActive(false);
    Button* more = ui::PillButton(root, "More", {0, 880}, {420, 100}, "See spirits", palette::DuskLight,
                                  [m] { m->PressMore(); });
    m->moreButton = more;
    more->GetNode().SetActive(false);
    // Hidden until OpeningSequence shows the overlay; Close hides it again.
    root->SetActive(false);
}

// Lays out the gift card and hands the manager the parts that differ from gift to gift: icon,
// title and long text. Both texts start empty.
void BuildFreeScreen(Node* screens, GiftManager* m) {
    ui::CardScreen card = ui::Card(screens, "Gift", "Free Gift!", {860, 1060});
    Node* body = card.body;
    m->freeScreen = card.screen;
    Image* disc = ui::Panel(body, "Medal", {0, -230}, {280, 280}, palette::Red, palette::RedDark, 0, 10);
    disc->shape = Shape::Circle;
    disc->gradientBottom = {0.7f, 0.7f, 0.7f, 1};
    disc->outlineWidth = 8;
    disc->raycastTarget = false;
    m->freeIcon = ui::Icon(&disc->GetNode(), "Icon", {0, 0}, {190, 190}, "gift");
    Text* title = ui::Label(body, "Text", {0, -30}, {720, 90}, "", 60, palette::Ink, true);
    title->outlineWidth = 0;
    title->minFontSize = 40;
    m->freeText = title;
    Text* text = ui::Label(body, "LongText", {0, 110}, {720, 170}, "", 44, palette::Ink, false);
    text->outlineWidth = 0;
    text->minFontSize = 36;
    m->freeLongText = text;
    ui::PillButton(body, "Claim", {0, 300}, {420, 140}, "Claim!", palette::Green, [m] {
        m->ActivateFreeBoost();
    })->clickSound = "Positive";
}

}  // namespace

bool LoadChestContent(const std::string& contentDir, ChestContent& out, std::string& error) {
    json root;
    // A file that cannot be loaded ends here with error passed on; otherwise the reader's own
    // result decides.
    if (!ContentReader::LoadFile(contentDir + "/chests.json", root, error)) return false;
    return ReadChestContent(root, out, error);
}

bool LoadGiftContent(const std::string& contentDir, int chestCount, GiftContent& out, std::string& error) {
    json root;
    if (!ContentReader::LoadFile(contentDir + "/gifts.json", root, error)) return false;
    // The reader gets the name test as a function, so it can ask whether a receiver exists without
    // knowing Bindings itself.
    return ReadGiftContent(
        root, out, error, [](const std::string& name) { return Bindings::Game().Has(name); }, chestCount);
}

// refs.managers must be set; the other nodes may be null. Without screens the manager's widget
// pointers stay null, which its methods check for.
ChestManager* BuildChests(GameContext& ctx, const ChestSceneRefs& refs, const ChestContent& content) {
    Node* node = refs.managers->AddChild("ChestManager");
    auto* m = node->AddComponent<ChestManager>();
    m->chestTemplates = content.chests;
    if (refs.screens) BuildChestScreen(ctx, refs.screens, m, refs.gemTarget);
    // "See spirits" leads to the spirits' button of the bottom bar.
    if (Node* spirits = refs.bottomBar ? refs.bottomBar->FindChild("spirits") : nullptr)
        if (auto* b = spirits->GetComponent<Button>()) m->onMore = [b] { b->onClick.Raise(); };
    return m;
}

GiftManager* BuildGifts(GameContext& ctx, Node* managers, Node* screens, const GiftContent& content,
                        const ChestContent& chests) {
    Node* node = managers->AddChild("GiftManager");
    node->SetActive(false);  // the table is in place before it wakes
    auto* m = node->AddComponent<GiftManager>();
    m->gifts = content.gifts;
    m->minTime = content.minTime;
    m->maxTime = content.maxTime;
    // A boost gift tells what its supercharged boost does, as the boost card would.
    for (Gift& g : m->gifts) {
        // Here the trigger's value is the chest kind, and the text gets that chest's card count: a
        // chest with 5 spirits puts in "5". For a kind outside the table formatting is switched
        // off.
        if (g.boostTrigger.action == kOpenChestAction) {
            const auto chest = static_cast<size_t>(g.boostTrigger.value);
            g.boostDescription.format.format = chest < chests.chests.size();
            if (chest < chests.chests.size())
                g.boostDescription.format.fallbackFormat = std::to_string(chests.chests[chest].spiritCount);
            continue;
        }
        if (g.boostTrigger.action != "BoostManager.ActivateFreeBoost") continue;
        const auto type = static_cast<BoostType>(static_cast<int>(g.boostTrigger.value));
        g.boostDescription.format.format = true;
        g.boostDescription.format.formatWithCallback = true;
        // Worked out when the text is asked for, not now, so it follows the boost's present
        // numbers and BoostManager need not exist yet. ctx is held by reference and must outlive
        // the gifts.
        g.boostDescription.format.formatGetter = [&ctx, type] {
            auto* boosts = BoostManager::Instance(ctx);
            if (!boosts) return std::string();
            const Boost super = boosts->GetSuperBoost(type);
            return boosts->FormatBoostText(type, super.boostData.magnitude, super.boostData.time);
        };
    }
    // Lets the manager fire a gift by action name and value; a name that no receiver answers to is
    // logged and the gift does nothing more here.
    m->runTrigger = [&ctx](const GiftTrigger& t) {
        if (!Bindings::Game().Invoke(ctx, t.action, t.value))
            ctx.log.Warning("A gift names no receiver \"" + t.action + "\"");
    };
    // Gifts, times and runTrigger are all set by now. The screen's widgets come only after this
    // line, so code that runs on waking cannot count on them.
    node->SetActive(true);
    if (screens) BuildFreeScreen(screens, m);
    return m;
}

}  // namespace lk
