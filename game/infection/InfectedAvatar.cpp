/*
 * Assembles the infected monster's figure with its particles and drives it by timers in Update. It
 * grows in from nothing, then shakes after each hit until Cure switches it to the exit, where it
 * walks off, fades and destroys its own node. The exiting flag divides the two phases: shaking
 * happens only before it is set, walking and fading only after. The shake moves the inner figure
 * and the walk moves the outer node, so neither disturbs the other.
 */
#include "game/infection/InfectedAvatar.h"

#include "engine/anim/Particles.h"
#include "engine/anim/Tween.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "game/board/MonsterAvatar.h"
#include "game/combat/AnimationWrapper.h"

#include <algorithm>
#include <cmath>

namespace lk {

namespace {
// 0 to 1 and back, once every two units of t.
float PingPong(double t) {
    // The remainder keeps the sign of t, so negatives are lifted into 0 to 2 first: -0.5 becomes
    // 1.5 and gives 0.5.
    double m = std::fmod(t, 2.0);
    if (m < 0) m += 2;
    return static_cast<float>(m <= 1 ? m : 2 - m);
}
}  // namespace

InfectedAvatar* InfectedAvatar::Create(GameContext& ctx, Node* holder,
                                       const std::shared_ptr<const SkeletonData>& rig, float scale) {
    Node* n = ctx.GetScene().CreateNode("InfectedMonster", holder);
    auto* group = n->AddComponent<Group>();
    group->blocksRaycasts = false;
    MonsterAvatar* figure = MonsterAvatar::Create(ctx, n, rig, scale, false);
    // A fallback for a missing figure or one whose bounds are too small to use; the height only
    // places the two particle nodes.
    float height = 220 * scale;
    if (figure->figure) {
        Rect b = figure->figure->Bounds();
        if (b.h > 1) height = b.h * scale;
    }
    // Bubbles rise from the body while it is sick.
    Node* bubbles = n->AddChild("Bubbles");
    bubbles->position = {0, -height * 0.55f};
    auto* p = bubbles->AddComponent<ParticleBurst>();
    p->SetLoop(false);
    // No opening burst, just a steady stream: 22 a second living 1.4 seconds keeps about 31
    // bubbles in the air.
    p->burstCount = 0;
    p->rate = 22;
    p->shape = ParticleShape::Circle;
    p->lifetime = 1.4f;
    p->speedMin = 40;
    p->speedMax = 110;
    p->sizeMin = 14;
    p->sizeMax = 30;
    p->gravity = -140;
    p->spread = 120;
    p->colors = {Color::RGB(0xb4ff5a, 0.85f), Color::RGB(0x6fd13a, 0.8f), Color::RGB(0xe4ff9a, 0.9f)};
    p->unscaled = false;
    Node* cure = n->AddChild("Cure");
    cure->position = {0, -height * 0.5f};
    auto* c = cure->AddComponent<ParticleBurst>();
    c->burstCount = 36;
    c->lifetime = 0.9f;
    c->speedMin = 220;
    c->speedMax = 620;
    c->sizeMin = 12;
    c->sizeMax = 26;
    c->gravity = 300;
    c->shape = ParticleShape::Star;
    c->colors = {Color::RGB(0xfff1a8), Color::RGB(0xf5c542), colors::White, Color::RGB(0x8ef0a0)};
    c->unscaled = false;

    auto* av = n->AddComponent<InfectedAvatar>();
    av->canvasGroup = group;
    av->cureEffect = c;
    av->infectedParticles = {p};
    // The particle list must be filled before this call, because Setup switches the bubbles on;
    // the next line turns them off again for the growing-in.
    av->Setup(figure, av->infectedMaterial, av->curedMaterial);
    av->SetInfectedParticles(false);  // they start once the figure has grown in
    n->scale = {0, 0};
    av->scaleTime_ = 0;
    return av;
}

void InfectedAvatar::Setup(MonsterAvatar* baseAvatar, Color infected, Color cured) {
    monsterAvatar = baseAvatar;
    infectedMaterial = infected;
    curedMaterial = cured;
    if (monsterAvatar) monsterAvatar->SetColour(infectedMaterial);
    SetInfectedParticles(true);
}

void InfectedAvatar::SetInfectedParticles(bool active) {
    for (ParticleBurst* p : infectedParticles)
        if (p) p->SetLoop(active);
}

void InfectedAvatar::Hit() {
    if (Ctx().Tweens().reducedMotion) return;  // no shake, no flash
    // Set, not added to, so rapid hits restart the shake at full strength instead of piling up.
    lerp = kShakeAmplitude;
    if (monsterAvatar && monsterAvatar->figure) monsterAvatar->figure->Flash(colors::White, 0.1f);
}

// A second call does nothing, so the sound and the burst play once and the exit timer is not
// restarted.
void InfectedAvatar::Cure() {
    if (exiting) return;
    Ctx().PlaySound("Revive", 0.5f);
    if (cureEffect) cureEffect->Play();
    if (monsterAvatar) monsterAvatar->SetColour(curedMaterial);
    SetInfectedParticles(false);
    exiting = true;
    exitTime_ = 0;
    // Update stops moving the figure sideways once exiting is set, so a shake caught midway would
    // leave it off centre.
    if (monsterAvatar) monsterAvatar->GetNode().position.x = 0;
}

void InfectedAvatar::Update(float dt) {
    Node& n = GetNode();
    if (scaleTime_ >= 0) {
        scaleTime_ += dt;
        float s = std::min(1.0f, scaleTime_ / kScaleInSeconds);
        n.scale = {s, s};
        if (s >= 1) {
            // A negative time marks the growth as finished. If the cure came during it, the
            // bubbles stay off.
            scaleTime_ = -1;
            if (!exiting) SetInfectedParticles(true);
        }
    }
    if (!exiting) {
        // A fast sideways shake that dies away after each hit.
        lerp = std::max(0.0f, lerp - lerp * std::min(1.0f, dt * 8));
        if (monsterAvatar) {
            // Time x 20 through a period of 2 gives ten swings a second, each reaching 16 x lerp
            // points to either side.
            float p = PingPong(Ctx().time.time * 20);
            monsterAvatar->GetNode().position.x = (0.5f - p) * lerp * 32;
        }
        return;
    }
    exitTime_ += dt;
    // The walking_ flag makes the animation change happen once, not on every later frame.
    if (!walking_ && exitTime_ >= kWalkAfter) {
        walking_ = true;
        if (monsterAvatar) monsterAvatar->SetAnimationState(CombatState::Entering);
    }
    if (walking_) {
        // Along its own x axis, whichever way the figure faces.
        float dir = (monsterAvatar && monsterAvatar->figure && monsterAvatar->figure->FlipX()) ? -1.0f : 1.0f;
        n.position.x += dir * walkSpeed * kPointsPerUnit * dt;
    }
    // Alpha is 1 up to one second, 0.5 at 1.5 and 0 from two seconds on, so kFadeFrom and kGoneAt
    // have to agree with that fixed 2.
    if (exitTime_ >= kFadeFrom && canvasGroup) canvasGroup->alpha = Clamp01(2 - exitTime_);
    // Kept last, as the node being destroyed owns this component.
    if (exitTime_ >= kGoneAt) n.Destroy();
}

}  // namespace lk
