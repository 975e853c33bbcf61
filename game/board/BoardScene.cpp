#include "game/board/BoardScene.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Ease.h"
#include "engine/anim/Particles.h"
#include "engine/scene/GameContext.h"
#include "engine/ui/Widgets.h"
#include "game/board/BoardView.h"
#include "game/board/GameManager.h"
#include "game/board/KeyboardCarry.h"
#include "game/board/MonsterLook.h"
#include "game/board/SlotKeys.h"
#include "presentation/DynamicValueManager.h"
#include "presentation/Palette.h"
#include "presentation/UiKit.h"
#include "services/notifications/NotificationDisplay.h"

#include <cmath>

namespace lk {

std::vector<World> MakeWorlds(GameContext& ctx, const CatalogueData& data) {
    auto& cache = ctx.Statics<MonsterLookCache>();
    const MonsterLooks& looks = ctx.Statics<LookBook>().monsters;
    std::vector<World> worlds;
    for (auto& w : data.worlds) {
        World world;
        world.worldName = w.worldName;
        for (size_t i = 0; i < w.monsters.size(); ++i) {
            const auto& m = w.monsters[i];
            world.monsters.push_back({cache.Get(looks, static_cast<int>(i), m.look), m.name, m.description});
        }
        worlds.push_back(std::move(world));
    }
    return worlds;
}

namespace {

// Gives a tile its slot behaviour and the pieces a slot shows.
template <class SlotT>
SlotT* MakeSlot(Node* tile) {
    tile->tag = MergeSlot::kTag;
    float size = tile->size.x;
    Node* hl = tile->AddChild("Highlight");
    hl->size = tile->size * 0.96f;
    auto* hlImg = hl->AddComponent<Image>();
    hlImg->shape = Shape::RoundedRect;
    hlImg->cornerRadius = size * 0.16f;
    hlImg->raycastTarget = false;
    hl->SetActive(false);
    Node* holder = tile->AddChild("Holder");
    Node* prompt = tile->AddChild("RevivePrompt");
    prompt->position = {size * 0.3f, -size * 0.3f};
    prompt->size = {70, 70};
    auto* heart = prompt->AddComponent<Image>();
    heart->sprite = "heart";
    heart->raycastTarget = false;
    prompt->SetActive(false);
    Node* gift = tile->AddChild("Gift");
    gift->size = {size * 0.6f, size * 0.6f};
    auto* giftImg = gift->AddComponent<Image>();
    giftImg->sprite = "gift";
    giftImg->raycastTarget = false;
    // A present pops onto the tile, then bobs and now and then gives a little shake, so that
    // it is seen among the monsters.
    auto* giftAnim = gift->AddComponent<Animator>();
    const Vec2 giftRest = gift->position;
    giftAnim->AddState({"In", 0.45f, false, true,
                        [gift, giftRest](float t) {
                            const float s = Evaluate(Ease::OutBack, t);
                            gift->position = giftRest;
                            gift->scale = {s, s};
                            gift->rotation = 0;
                        },
                        "Idle"});
    giftAnim->AddState({"Idle", 2.4f, true, true,
                        [gift, giftRest](float t) {
                            const float w = std::sin(t * 2 * 6.2831853f);
                            gift->position = {giftRest.x, giftRest.y - 7 * w};
                            gift->scale = {1 + 0.03f * w, 1 - 0.03f * w};
                            // The last sixth of each loop is a quick wiggle.
                            const float k = t > 5.0f / 6 ? (t - 5.0f / 6) * 6 : 0;
                            gift->rotation = 9 * std::sin(k * 6.2831853f * 2) * (1 - k);
                        },
                        ""});
    giftAnim->SetDefaultState("In");
    gift->SetActive(false);
    auto* slot = tile->AddComponent<SlotT>();
    slot->avatarHolder = holder;
    slot->avatarHome = {0, size * 0.3f};
    holder->position = slot->avatarHome;
    slot->revivePrompt = prompt;
    slot->giftObject = gift;
    slot->dragHighlight = hlImg;
    // The catalogue's last monster wears a crown ribbon: it merges no further; two of them fuse
    // into one and pay out gold.
    Image* last = ui::Panel(tile, "LastLevel", {0, -size * 0.38f}, {size * 0.62f, 46}, palette::Gold,
                            palette::GoldDark, 23, 4);
    last->raycastTarget = false;
    Text* lastText =
        ui::Label(&last->GetNode(), "Text", {0, 0}, {size * 0.6f, 42}, "MAX", 36, palette::Night);
    lastText->outlineWidth = 0;
    slot->lastLevelMark = &last->GetNode();
    slot->lastLevelMark->SetActive(false);
    tile->AddComponent<SlotKeys>()->slot = slot;  // Enter from the keyboard picks its monster up
    return slot;
}

ParticleBurst* Burst(Node* parent, const std::string& name, std::vector<Color> cols, ParticleShape shape,
                     int count) {
    Node* n = parent->AddChild(name);
    auto* p = n->AddComponent<ParticleBurst>();
    p->colors = std::move(cols);
    p->shape = shape;
    p->burstCount = count;
    return p;
}

}  // namespace

GameManager* BuildBoard(GameContext& ctx, const BoardSceneRefs& refs, const CatalogueData& catalogue) {
    // The drag layer sits above the board and bars, under the screens.
    Node* drag = refs.canvas->AddChild("DragLayer");
    if (refs.screens) refs.screens->SetAsLastSibling();

    Node* gmNode = refs.managers->AddChild("GameManager");
    gmNode->SetActive(false);  // wire everything before it wakes
    auto* gm = gmNode->AddComponent<GameManager>();
    gm->worlds = MakeWorlds(ctx, catalogue);
    gm->dragHolder = drag;
    // Carries monsters from the keyboard; a node of its own, so that any press is outside it.
    refs.managers->AddChild("KeyboardCarry")->AddComponent<KeyboardCarry>();
    // The board's looks listen to its controller from the board itself.
    auto* view = refs.board->AddComponent<BoardView>();

    for (auto& child : refs.attackRow->Children())
        if (child->name.rfind("AttackSlot", 0) == 0)
            gm->attackSlots.push_back(MakeSlot<AttackSlot>(child.get()));
    for (auto& child : refs.board->Children())
        if (child->name.rfind("MergeSlot", 0) == 0)
            gm->mergeSlots.push_back(MakeSlot<MergeSlot>(child.get()));

    // The ring that fills on the next free tile while the spawn timer runs.
    Node* indicator = refs.board->AddChild("SpawnIndicator");
    view->spawnIndicator = indicator->AddComponent<DynamicTrackingTarget>();
    view->spawnIndicator->id = "showCooldown";  // a spirit following that flag comes here
    Node* ring = indicator->AddChild("Fill");
    ring->size = {120, 120};
    auto* fill = ring->AddComponent<Image>();
    fill->shape = Shape::Circle;
    fill->color = palette::Cream.WithAlpha(0.28f);
    fill->fillMethod = FillMethod::Radial360;
    fill->fillAmount = 0;
    fill->raycastTarget = false;
    view->spawnFill = fill;

    view->mergeParticles = Burst(drag, "MergeParticles",
                                 {Color::RGB(0xfff1a8), palette::Gold, colors::White, Color::RGB(0xd08cff)},
                                 ParticleShape::Star, 26);
    view->spawnParticles =
        Burst(drag, "SpawnParticles", {Color::RGB(0xb8f5ff), colors::White, Color::RGB(0x9dffb0)},
              ParticleShape::Circle, 14);
    view->spawnParticles->speedMax = 320;
    view->reviveParticles =
        Burst(drag, "ReviveParticles", {Color::RGB(0x7dff8a), colors::White}, ParticleShape::Star, 18);
    view->hitParticles =
        Burst(drag, "HitParticles", {Color::RGB(0xff6b4a), colors::White}, ParticleShape::Spark, 10);

    Image* hand = ui::Icon(drag, "Hand", {0, 0}, {130, 130}, "hand");
    view->hand = &hand->GetNode();
    view->hand->SetActive(false);
    view->handCurve = [](float f) {
        return f < 0.8f ? 0.5f - 0.5f * std::cos(f / 0.8f * 3.14159265f) : 1.0f;
    };

    view->incomeMultLabel =
        ui::Label(refs.battle, "IncomeMultiplier", {0, -refs.battle->size.y / 2 + 130}, {700, 48},
                  "Current Income Multiplier: 1x", 36, palette::Cream.WithAlpha(0.85f), false);

    // The toast: a dark pill with a line of text, hidden until something is said. It shows
    // between the fight and the board, clear of the counters, the zone and the running bonuses.
    Node* toast = refs.canvas->AddChild("Toast");
    toast->position = {540, 1008};
    auto* group = toast->AddComponent<Group>();
    group->blocksRaycasts = false;
    ui::Panel(toast, "Pill", {0, 0}, {960, 110}, palette::Night.WithAlpha(0.9f),
              palette::Night.WithAlpha(0.9f), 55, 6);
    Text* toastText = ui::Label(toast, "Text", {0, 0}, {900, 96}, "", 40, palette::Cream);
    auto* nd = toast->AddComponent<NotificationDisplay>();
    nd->displayText = toastText;
    nd->group = group;
    group->alpha = 0;

    gmNode->SetActive(true);
    return gm;
}

}  // namespace lk
