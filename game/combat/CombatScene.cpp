/*
 * Builds the fight's node tree and wires its components together: the managers under one node, and
 * the backdrops, kill counter and hunters under the battle node. The zone, background and enemy
 * managers sit on deactivated nodes while their fields are filled in, and are activated
 * afterwards. Callbacks then join each avatar to its slot and to the enemy manager, and pass its
 * spells to the attack effects or straight to the board.
 */
#include "game/combat/CombatScene.h"

#include "engine/anim/Particles.h"
#include "engine/scene/GameContext.h"
#include "engine/ui/Widgets.h"
#include "game/board/GameManager.h"
#include "game/board/CatalogueData.h"
#include "game/combat/AnimationWrapper.h"
#include "game/combat/AttackEffectManager.h"
#include "game/combat/BackgroundSave.h"
#include "game/combat/CombatManager.h"
#include "game/combat/EnemyManager.h"
#include "game/combat/HunterAvatar.h"
#include "game/combat/HunterSlot.h"
#include "presentation/BackgroundManager.h"
#include "presentation/ParallaxBackground.h"
#include "presentation/backdrops/BackdropView.h"
#include "presentation/Palette.h"
#include "presentation/UiKit.h"

namespace lk {

namespace {

// The two pictures of the battle's backdrop (the one shown and the one coming in during a change),
// clipped to the battle strip and scrolled together.
void BuildBackdrops(Node* battle, const BackgroundContent& content, BackgroundManager& manager) {
    // A Backdrop already in the scene is reused at its own size; a new one takes the battle's size
    // and goes first among the siblings, ahead of the labels and hunters.
    Node* strip = battle->FindChild("Backdrop");
    if (!strip) {
        strip = battle->AddChild("Backdrop");
        strip->SetAsFirstSibling();
        strip->size = battle->size;
    }
    strip->AddComponent<Mask>();
    auto picture = [strip](const char* name) {
        Node* n = strip->AddChild(name);
        n->size = strip->size;
        auto* view = n->AddComponent<BackdropView>();
        view->width = strip->size.x;
        view->height = strip->size.y;
        // The bleed follows the strip's width: a strip 1080 wide gets 135.
        view->bleed = strip->size.x / 8;
        return view;
    };
    manager.allBackgrounds = content.backgrounds;
    manager.mainImage = picture("Main");
    manager.secondImage = picture("Second");
    manager.transitionCurve = content.transitionCurve;
    manager.transitionSpeed = content.transitionSpeed;
    auto* parallax = strip->AddComponent<ParallaxBackground>();
    // The manager and the parallax hold the same two views, so a change of background and the
    // scrolling work on the same pictures.
    parallax->backgrounds = {manager.mainImage, manager.secondImage};
    parallax->scrollSpeed = content.scrollSpeed;
    parallax->diff = content.diff;
}

}  // namespace

void BuildCombat(GameContext& ctx, const CombatSceneRefs& refs, const CombatContent& content) {
    Node* managers = refs.managers;
    managers->AddChild("CombatManager")->AddComponent<CombatManager>();
    Node* zoneNode = managers->AddChild("ZoneManager");
    // Stays inactive until the texts and the announcement further down are assigned; the matching
    // SetActive(true) follows them.
    zoneNode->SetActive(false);
    auto* zones = zoneNode->AddComponent<ZoneManager>();
    zones->zones = content.zones;
    Node* bgNode = managers->AddChild("BackgroundManager");
    bgNode->SetActive(false);
    auto* backgrounds = bgNode->AddComponent<BackgroundManager>();
    BuildBackdrops(refs.battle, content.backgrounds, *backgrounds);
    bgNode->AddComponent<BackgroundSave>()->backgrounds = backgrounds;
    bgNode->SetActive(true);

    Node* battle = refs.battle;
    // The zone label shows the zone; a smaller pill under it counts the kills.
    if (Node* label = battle->Find("ZoneLabel/Text")) zones->currentZoneText = label->GetComponent<Text>();
    // The label is optional: without it the pill goes to (0, -300). Beside a label 400 wide at x
    // 0, the pill is placed at x 350.
    Node* zoneLabel = battle->FindChild("ZoneLabel");
    // Beside the zone label, on the same row.
    Vec2 killsAt = zoneLabel ? zoneLabel->position + Vec2{zoneLabel->size.x / 2 + 150, 0} : Vec2{0, -300};
    Image* kills = ui::Panel(battle, "Kills", killsAt, {250, 70}, palette::Night.WithAlpha(0.6f),
                             palette::Night.WithAlpha(0.6f), 30, 0);
    kills->outlineWidth = 0;
    ui::Icon(&kills->GetNode(), "Skull", {-90, 0}, {46, 46}, "skull");
    zones->killCountText =
        ui::Label(&kills->GetNode(), "Count", {22, 0}, {170, 52}, "0/10", 38, palette::Cream);
    auto* killsButton = kills->GetNode().AddComponent<Button>();
    killsButton->onClick.Subscribe([zones] { zones->NotifyRemaining(); });

    // On the canvas itself, so that when shown it can stand above the spells and flying coins.
    Node* annParent = battle->Parent() ? battle->Parent() : battle;
    Node* ann = annParent->AddChild("ZoneAnnouncement");
    // Under the canvas the node no longer inherits the battle's position, so it is added here;
    // under the battle itself it would count twice. Either way the announcement ends up at (0,
    // -40) from the battle.
    ann->position = (annParent == battle ? Vec2{} : battle->position) + Vec2{0, -40};
    // The announcement covers part of the fight, so it must not take the clicks meant for what
    // lies under it.
    ann->AddComponent<Group>()->blocksRaycasts = false;
    Image* banner = ui::Panel(ann, "Banner", {0, 0}, {900, 230}, palette::Night.WithAlpha(0.9f),
                              palette::Dusk.WithAlpha(0.9f), 40, 10);
    banner->outlineColor = palette::Gold;
    banner->raycastTarget = false;
    zones->zoneIntroText = ui::Label(ann, "Intro", {0, -45}, {820, 100}, "Zone 2", 84, palette::Gold);
    zones->zoneNameText = ui::Label(ann, "Name", {0, 55}, {840, 70}, "", 48, palette::Cream);
    ann->SetActive(false);
    zones->announcement = ann;
    zoneNode->SetActive(true);

    Node* enemyNode = managers->AddChild("EnemyManager");
    // Inactive until the loop below has filled the slots, so the manager does not go live with a
    // partial list.
    enemyNode->SetActive(false);
    auto* enemies = enemyNode->AddComponent<EnemyManager>();
    Node* hitNode = (refs.effectsLayer ? refs.effectsLayer : battle)->AddChild("HunterHitParticles");
    auto* hit = hitNode->AddComponent<ParticleBurst>();
    hit->colors = {Color::RGB(0xffd27a), colors::White, Color::RGB(0xff8a5a)};
    hit->shape = ParticleShape::Spark;
    hit->burstCount = 12;
    enemies->hitParticles = hit;

    Node* hunters = battle->FindChild("Hunters");
    if (!hunters) hunters = battle->AddChild("Hunters");
    for (size_t i = 0; i < refs.hunterPositions.size(); ++i) {
        Node* pos = hunters->AddChild("HunterSlot" + std::to_string(i));
        // The given positions are on the canvas, while a node's position is relative to its
        // parent. A canvas x of 300 with the battle at 100 becomes 200. This counts on the Hunters
        // node sitting at the battle's origin.
        pos->position = refs.hunterPositions[i] - battle->WorldPosition();
        pos->size = {200, 230};
        auto* slot = pos->AddComponent<HunterSlot>();
        HunterAvatar* avatar = HunterAvatar::Create(ctx, pos);
        slot->hunterAvatar = avatar;
        slot->healthbar = Healthbar::Create(pos, {0, -215}, 130, Color::RGB(0xe2493f), false, "sword");
        // Slot and avatar share one bar: the avatar fades it in and out along with the figure.
        avatar->healthbar = slot->healthbar;
        Text* pop = ui::Label(pos, "Popup", {0, -250}, {420, 70}, "", 48, palette::Gold);
        pop->GetNode().SetActive(false);
        slot->popoff = pop;
        // Called at the end of the avatar's fade-out and pause, so the slot is refilled only after
        // the fallen hunter has vanished.
        avatar->respawnCallback = [slot] { slot->Respawn(); };
        // Called from Die, before the fade-out, so the kill is counted well before that hunter's
        // respawn.
        avatar->onKilled = [enemies] { enemies->KillEnemy(); };
        GameContext* c = &ctx;
        // The managers are looked up at each cast and may be absent. The context is held by
        // pointer, so it has to outlive the avatar.
        avatar->onCast = [c](const std::string& id, Vec2 from, double damage) {
            if (auto* fx = AttackEffectManager::Instance(*c)) {
                fx->Attack(id, from, damage);
                return;
            }
            // Without the effects a caster's spell lands at once on a random monster.
            auto* gm = GameManager::Instance(*c);
            AttackSlot* target = nullptr;
            // GetHittableSlot fills target and reports whether it found one; with no monster to
            // hit, the spell does nothing.
            if (gm && gm->GetHittableSlot(target)) gm->DamageMonster(target->AvatarIndex(), damage);
        };
        // Falls back to "fire" both without the effects manager and when it returns an empty id,
        // so the result is never empty.
        avatar->randomEffect = [c]() -> std::string {
            auto* fx = AttackEffectManager::Instance(*c);
            std::string id = fx ? fx->GetRandomEffect() : std::string();
            return id.empty() ? std::string("fire") : id;
        };
        enemies->slots.push_back(slot);
    }
    enemyNode->SetActive(true);
}

}  // namespace lk
