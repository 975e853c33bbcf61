/*
 * Builds a monster's figure and drives its animation, red flash, grow-in and health bar. Create
 * assembles the rig, the animation wrapper, the stun stars and the avatar under one node; combat
 * calls then go through SetAnimationState to the wrapper, whose damaging event fires the callback
 * left by Attack. Update handles only the growing and the flash and goes to sleep when both are
 * done, so code that starts either must call WakeUpdates.
 */
#include "game/board/MonsterAvatar.h"

#include "engine/anim/Particles.h"
#include "engine/anim/Tween.h"
#include "engine/scene/GameContext.h"
#include "game/board/MonsterLook.h"
#include "game/combat/AnimationWrapper.h"

namespace lk {

MonsterAvatar* MonsterAvatar::Create(GameContext& ctx, Node* parent,
                                     const std::shared_ptr<const SkeletonData>& rig, float scale,
                                     bool withHealthbar) {
    Node* n = ctx.GetScene().CreateNode("Monster", parent);
    n->scale = {scale, scale};
    auto* fig = n->AddComponent<Figure>();
    fig->SetData(rig);
    fig->Play(monster_anim::kIdle, true);
    auto* wrapper = n->AddComponent<AnimationWrapper>();
    wrapper->figure = fig;
    wrapper->profile = {monster_anim::kIdle, monster_anim::kDeath, monster_anim::kSpawn,
                        monster_anim::kAttack, monster_anim::kHit};
    Node* stun = n->AddChild("Stun");
    stun->position = {0, -150};
    auto* stars = stun->AddComponent<ParticleBurst>();
    stars->SetLoop(false);
    stars->rate = 6;
    stars->burstCount = 0;
    stars->gravity = -20;
    stars->speedMin = 20;
    stars->speedMax = 60;
    stars->sizeMin = 8;
    stars->sizeMax = 14;
    stars->lifetime = 1.2f;
    stars->colors = {Color::RGB(0xfff38a), Color::RGB(0xffffff)};
    auto* av = n->AddComponent<MonsterAvatar>();
    av->figure = fig;
    av->animationWrapper = wrapper;
    av->stunParticles = stars;
    if (withHealthbar)
        av->healthbar = Healthbar::Create(n, {0, -175}, 120, Color::RGB(0x5fcf62), true, "heart");
    wrapper->AddEventHandler([av](const std::string& e) {
        if (e == monster_anim::kDamagingEvent && av->onDamageAction) {
            // Moved out and cleared before the call, so one attack lands one blow, and a callback
            // that starts another attack doesn't have its new one wiped.
            auto hit = std::move(av->onDamageAction);
            av->onDamageAction = nullptr;
            hit();
        }
    });
    return av;
}

void MonsterAvatar::Scale() {
    // In mid-growth the node's scale is only partial, so the target is read only when no growth is
    // running; otherwise a restart at 0.5 would leave the figure half size for good.
    if (!scaling) targetScale_ = GetNode().scale.x > 0 ? GetNode().scale.x : 1;
    scaling = true;
    scaleTime_ = 0;
    GetNode().scale = {0, 0};
    WakeUpdates();
}

void MonsterAvatar::Attack(std::function<void()> onHit) {
    onDamageAction = std::move(onHit);
    SetAnimationState(CombatState::Attacking);
}

void MonsterAvatar::Hit(float remaining) {
    currentHealthLerp = Ctx().Tweens().reducedMotion ? 0 : 1.5f;  // the red hit flash
    WakeUpdates();
    Ctx().PlaySound("Hit", 0.0625f);
    UpdateHealthbar(remaining);
    if (!dead) SetAnimationState(CombatState::Hit);
}

void MonsterAvatar::Die() {
    dead = true;
    if (stunParticles) stunParticles->SetLoop(true);
    currentHealthLerp = Ctx().Tweens().reducedMotion ? 0 : 1.5f;  // the red hit flash
    WakeUpdates();
    UpdateHealthbar(0);
    Ctx().PlaySound("Die", 0.125f);
    // A blow still waiting for its moment is dropped, so a monster that dies in mid-swing deals
    // nothing.
    onDamageAction = nullptr;
    SetAnimationState(CombatState::Dead);
}

// Leaves the health bar alone; MonsterObject::Heal sets it next.
void MonsterAvatar::Heal() {
    dead = false;
    if (stunParticles) stunParticles->SetLoop(false);
    SetAnimationState(CombatState::Active);
}

void MonsterAvatar::Revive() {
    dead = false;
    if (stunParticles) stunParticles->SetLoop(false);
    UpdateHealthbar(1);
    if (animationWrapper) animationWrapper->SetToIdle();
}

// Shows the end of the death animation without Die's flash, sound or health bar change.
void MonsterAvatar::PlayDeadInstant() {
    dead = true;
    if (animationWrapper) animationWrapper->overrideStartState = true;
    if (figure) {
        figure->Play(monster_anim::kDeath, false);
        figure->JumpToEnd();
    }
    if (stunParticles) stunParticles->SetLoop(true);
}

void MonsterAvatar::SetColour(Color c) {
    colour_ = c;
    if (figure) figure->SetTint(c);
}

void MonsterAvatar::SetAnimationState(CombatState state) {
    if (animationWrapper) animationWrapper->PlayState(state);
}

void MonsterAvatar::UpdateHealthbar(float value) {
    if (healthbar) healthbar->SetValue(value);
}

CombatState MonsterAvatar::GetCombatState() const {
    return animationWrapper ? animationWrapper->CurrentState() : CombatState::Dead;
}

void MonsterAvatar::Update(float dt) {
    if (scaleTime_ >= 0) {
        scaleTime_ += dt;
        float s = std::min(1.0f, scaleTime_ / 0.25f);
        GetNode().scale = {s * targetScale_, s * targetScale_};
        if (s >= 1) {
            scaleTime_ = -1;
            scaling = false;
        }
    }
    if (currentHealthLerp > 0) {
        // From 1.5, falling by 3 a second, the value stays above 1 for about 0.17 s, which the
        // clamp shows as full red, then fades to colour_ over another 0.33 s.
        currentHealthLerp = std::max(0.0f, currentHealthLerp - 3 * dt);
        Color red = Color::RGB(0xff2a2a);
        if (figure) figure->SetTint(Color::Lerp(colour_, red * colour_, Clamp01(currentHealthLerp)));
    }
    // Grown and not flashing: nothing to do until the next spawn or hit.
    if (scaleTime_ < 0 && !(currentHealthLerp > 0)) SleepUpdates();
}

}  // namespace lk
