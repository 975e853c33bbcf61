/*
 * Plays one hunter's life on screen, from the walk-in to the fade-out. Setup dresses the figure
 * and starts the walk and the fade side by side; Attack only stores a blow, which an animation
 * event later delivers. Die starts the death animation, whose OnDeath event leads to the fade-out
 * and then to the respawn callback. The fades and the hit flash share the figure's tint, and the
 * fading flag keeps the flash off it while a fade runs.
 */
#include "game/combat/HunterAvatar.h"

#include "engine/anim/Skeleton.h"
#include "engine/anim/Tween.h"
#include "engine/scene/GameContext.h"
#include "engine/ui/Widgets.h"
#include "game/combat/GearEquipper.h"
#include "game/combat/HunterLook.h"

namespace lk {

HunterAvatar* HunterAvatar::Create(GameContext& ctx, Node* parent) {
    Node* n = ctx.GetScene().CreateNode("Hunter", parent);
    auto* av = n->AddComponent<HunterAvatar>();
    Node* sh = n->AddChild("Shadow");
    sh->size = {112, 26};
    auto* img = sh->AddComponent<Image>();
    img->shape = Shape::Circle;
    img->color = av->shadowColour;
    img->raycastTarget = false;
    Node* fn = n->AddChild("Figure");
    auto* fig = fn->AddComponent<Figure>();
    // A starting rig only: SetupFromProfile swaps it when the look's weapon style uses another
    // one.
    fig->SetData(
        ctx.Statics<HunterLookCache>().Get(ctx.Statics<LookBook>().hunters, WeaponStyle::WarriorNoShield));
    auto* wrapper = fn->AddComponent<AnimationWrapper>();
    wrapper->figure = fig;
    wrapper->profile = HunterAnimationProfile(WeaponStyle::WarriorNoShield);
    // The avatar decides every state itself, from its first walk-in on.
    wrapper->overrideStartState = true;
    auto* gear = fn->AddComponent<GearEquipper>();
    gear->figure = fig;
    Node* cp = n->AddChild("CastPoint");
    av->figure = fig;
    av->animationWrapper = wrapper;
    av->gearEquipper = gear;
    av->shadow = img;
    av->castPoint = cp;
    // The place WalkIn ends at, taken once from where the node stands at creation; moving the node
    // later does not change it.
    av->origin = n->position;
    wrapper->AddEventHandler([av](const std::string& e) { av->OnAnimationEvent(e); });
    return av;
}

void HunterAvatar::Setup(const HunterProfile& profile, const AnimationProfile& animationProfile) {
    dead = false;
    // A hunter set up again (a respawn, or a new zone) drops whatever it was doing.
    StopAllRoutines();
    // A fade stopped midway never reaches its own reset. Left true, the flag would keep the hit
    // flash off when the hidden case below returns without starting a new fade.
    fading = false;
    onDamageAction = nullptr;
    // The gear goes first because it may swap the rig, which restarts the animation; the walk has
    // to be played after that.
    if (gearEquipper) gearEquipper->SetupFromProfile(profile);
    if (animationWrapper) {
        animationWrapper->SetProfile(animationProfile);
        animationWrapper->playbackQueue.clear();
    }
    // Straight onto the walk, so it is never taken for an active hunter before it arrives.
    if (figure) figure->Play(animationProfile.walkAnimName, true);
    if (static_cast<Jobs>(profile.job) == Jobs::Elementalist && randomEffect) {
        std::string id = randomEffect();
        // An empty id leaves the earlier effect in place.
        if (!id.empty()) rangeEffectID = id;
    }
    if (!GetNode().ActiveInHierarchy()) {
        Ctx().log.Warning("HunterAvatar " + GetNode().name + ": set up while hidden; it cannot walk in");
        return;
    }
    StartRoutine(WalkIn());
    StartRoutine(FadeIn(0.5f));
}

// Nothing lands yet: onHit waits for the damaging event, and the damage is read at the cast event.
// A second call before then replaces both.
void HunterAvatar::Attack(std::function<void()> onHit, double damage) {
    onDamageAction = std::move(onHit);
    damageToDeal = damage;
    if (animationWrapper) animationWrapper->PlayState(CombatState::Attacking);
}

void HunterAvatar::Hit() {
    // The red flash of a hit; with reduced motion the health bar alone tells it.
    currentHealthLerp = Ctx().Tweens().reducedMotion ? 0 : 1.5f;
    // Update puts itself to sleep when a flash is over, so a new hit has to wake it.
    WakeUpdates();
    Ctx().PlaySound("Hit", 0.0625f);
    // Only a hunter standing ready flinches; an attack under way is not interrupted.
    if (animationWrapper && CurrentState() == CombatState::Active)
        animationWrapper->PlayState(CombatState::Hit);
}

void HunterAvatar::Die() {
    // Set before the callback and the animation, so a damaging or cast event that still arrives is
    // ignored.
    dead = true;
    // A blow still in the air when the hunter falls never lands.
    onDamageAction = nullptr;
    if (onKilled) onKilled();
    Ctx().PlaySound("Die", 0.125f);
    if (animationWrapper) animationWrapper->PlayState(CombatState::Dead);
}

// Without a wrapper the hunter reads as Dead, so it is never taken for one standing ready.
CombatState HunterAvatar::CurrentState() const {
    return animationWrapper ? animationWrapper->CurrentState() : CombatState::Dead;
}

Vec2 HunterAvatar::CastWorldPosition() const {
    if (!figure) return GetNode().WorldPosition();
    return figure->GetNode().WorldMatrix().Apply(figure->BonePosition(hunter_art::kCastTipBone));
}

void HunterAvatar::OnAnimationEvent(const std::string& e) {
    if (e == hunter_art::kDamagingEvent) {
        if (dead) return;
        // Moved out and cleared before the call, so one blow lands once, and an attack started
        // from inside hit keeps its own action.
        auto hit = std::move(onDamageAction);
        onDamageAction = nullptr;
        if (hit) hit();
    } else if (e == hunter_art::kCastEvent) {
        if (!dead && onCast) onCast(rangeEffectID, CastWorldPosition(), damageToDeal);
    } else if (e == "OnDeath") {
        StartRoutine(FadeOut(0.5f));
    }
}

void HunterAvatar::Update(float dt) {
    if (!(currentHealthLerp > 0)) {
        SleepUpdates();  // until the next hit flash
        return;
    }
    // Hit starts the value at 1.5 and it drops by 3 per second. Clamp01 keeps the tint fully red
    // until it passes 1, after about 0.17 s, and the red is gone at 0.5 s.
    currentHealthLerp = std::max(0.0f, currentHealthLerp - 3 * dt);
    // While fading, the fade owns the colour.
    if (!fading && figure)
        figure->SetTint(Color::Lerp(colors::White, Color::RGB(0xff2a2a), Clamp01(currentHealthLerp)));
}

void HunterAvatar::LateUpdate(float) {
    // The spell itself reads the staff tip when it is cast; following it every frame only
    // matters where the figure is drawn (and posed anyway).
    if (castPoint && figure && !Ctx().headless) {
        // The cast point is a sibling of the figure, so the bone goes through the figure's local
        // matrix into their shared parent's space; CastWorldPosition uses the world matrix for the
        // same bone.
        Node& fn = figure->GetNode();
        castPoint->position = fn.LocalMatrix().Apply(figure->BonePosition(hunter_art::kCastTipBone));
    }
}

// Turns the bar back on after FadeOut has deactivated it, but does not deactivate it at alpha 0;
// FadeOut does that itself.
void HunterAvatar::ShowHealthbar(float alpha) {
    if (!healthbar) return;
    if (alpha > 0 && !healthbar->GetNode().ActiveSelf()) healthbar->GetNode().SetActive(true);
    healthbar->SetFade(alpha);
}

Routine HunterAvatar::WalkIn() {
    Node& n = GetNode();
    const Vec2 start = origin + Vec2{walkDistance, 0}, end = origin;
    // A hunter that cannot walk is simply there.
    const float rate = walkDistance > 0 && speed > 0 ? speed / walkDistance : 0;
    n.position = start;
    co_await NextFrame();
    if (animationWrapper) animationWrapper->PlayState(CombatState::Entering);
    float f = rate > 0 ? 0.0f : 1.0f;
    while (f < 1) {
        n.position = Vec2::Lerp(start, end, f);
        co_await NextFrame();
        // The rate is the share of the path covered per second: a distance of 300 at speed 150
        // gives 0.5, a walk of two seconds.
        f += Ctx().time.deltaTime * rate;
    }
    // The loop stops once f reaches 1 without placing the hunter there, so the exact end is set
    // here. Active comes only after it, which keeps a walking hunter from counting as ready.
    n.position = end;
    if (animationWrapper) animationWrapper->PlayState(CombatState::Active);
}

Routine HunterAvatar::FadeIn(float seconds) {
    fading = true;
    const Color clearShadow = shadowColour.WithAlpha(0);
    if (figure) figure->SetTint(clearColour);
    if (shadow) shadow->color = clearShadow;
    ShowHealthbar(1);
    float elapsed = 0;
    // With zero seconds the loop is skipped, so nothing is divided by zero and the final colours
    // below apply at once.
    while (elapsed < seconds) {
        co_await NextFrame();
        elapsed += Ctx().time.deltaTime;
        float p = Clamp01(elapsed / seconds);
        if (figure) figure->SetTint(Color::Lerp(clearColour, colors::White, p));
        if (shadow) shadow->color = Color::Lerp(clearShadow, shadowColour, p);
        ShowHealthbar(1);
    }
    if (figure) figure->SetTint(colors::White);
    if (shadow) shadow->color = shadowColour;
    fading = false;
}

Routine HunterAvatar::FadeOut(float seconds) {
    fading = true;
    const Color clearShadow = shadowColour.WithAlpha(0);
    float elapsed = 0;
    while (elapsed < seconds) {
        co_await NextFrame();
        elapsed += Ctx().time.deltaTime;
        float p = Clamp01(elapsed / seconds);
        if (figure) figure->SetTint(Color::Lerp(colors::White, clearColour, p));
        if (shadow) shadow->color = Color::Lerp(shadowColour, clearShadow, p);
        if (healthbar) healthbar->SetFade(1 - p);
    }
    if (figure) figure->SetTint(clearColour);
    if (shadow) shadow->color = clearShadow;
    if (healthbar) {
        healthbar->SetFade(0);
        healthbar->GetNode().SetActive(false);
    }
    // The flag stays set during this pause, or a flash still running would tint the vanished
    // figure back into view.
    co_await WaitSeconds(0.5);
    fading = false;
    // Comes last because the respawn can set this hunter up again, and Setup stops the avatar's
    // routines, this one included.
    if (respawnCallback) respawnCallback();
}

}  // namespace lk
