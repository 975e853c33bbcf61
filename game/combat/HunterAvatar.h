#pragma once
#include "engine/core/Math.h"
#include "engine/run/Routine.h"
#include "engine/scene/Component.h"
#include "game/combat/AnimationWrapper.h"
#include "game/combat/HunterProfile.h"

#include <functional>
#include <string>

namespace lk {

class Figure;
class GameContext;
class GearEquipper;
class Image;
class Node;

// A hunter's figure: it walks in from the right and fades in, attacks and casts through its
// animation events, flinches when hit, and after its death fades out and hands back to its
// position for a new hunter.
class HunterAvatar : public Component {
  public:
    GearEquipper* gearEquipper = nullptr;
    Figure* figure = nullptr;
    AnimationWrapper* animationWrapper = nullptr;
    Node* castPoint = nullptr;  // follows the staff tip
    Image* shadow = nullptr;
    Healthbar* healthbar = nullptr;  // given by the position

    // Set by the position: its Respawn, the enemy manager's kill count, and where casts go
    // (the attack effect manager: effect id, from where on the canvas, damage).
    std::function<void()> respawnCallback;
    std::function<void()> onKilled;
    std::function<void(const std::string& effectId, Vec2 fromWorld, double damage)> onCast;
    // Draws a caster's spell (the attack effect manager's GetRandomEffect).
    std::function<std::string()> randomEffect;

    float speed = 64;          // walk-in, canvas pixels a second
    float walkDistance = 512;  // the walk-in starts this far right of `origin`
    Vec2 origin;               // where the hunter stands once it has walked in
    bool dead = false;
    std::string rangeEffectID = "fire";
    float currentHealthLerp = 0;  // the red hit flash
    double damageToDeal = 10;
    Color clearColour{1, 1, 1, 0};
    // Our shadow is a plain dark ellipse, so its colour carries the darkness and the opacity.
    Color shadowColour = Color::RGB(0x140a1c, 0.34f);
    bool fading = false;
    std::function<void()> onDamageAction;

    // A hunter under parent: shadow, figure (with its state machine and gear), cast point.
    static HunterAvatar* Create(GameContext& ctx, Node* parent);

    // A new hunter with this look: dressed, on its style's animations, walking in and fading in.
    void Setup(const HunterProfile& profile, const AnimationProfile& animationProfile);
    // Starts an attack; onHit runs at the blow ("OnDamaging"), and a caster throws `damage`.
    void Attack(std::function<void()> onHit, double damage);
    // Flash, sound, and a flinch unless it is busy with something else.
    void Hit();
    // Killed: counted by the enemy manager, then the death animation, the fade and the respawn.
    void Die();

    CombatState CurrentState() const;
    bool IsDead() const { return dead; }
    // The position's predicates.
    bool IsAlive() const { return !dead; }
    bool CanBeHit() const { return !dead && CurrentState() == CombatState::Active; }
    bool IsActive() const { return !dead && CurrentState() != CombatState::Entering; }
    // Where a spell leaves the staff, on the canvas.
    Vec2 CastWorldPosition() const;

    std::string TypeName() const override { return "HunterAvatar"; }

  protected:
    void Update(float dt) override;
    void LateUpdate(float dt) override;

  private:
    void OnAnimationEvent(const std::string& e);
    Routine WalkIn();
    Routine FadeIn(float seconds);
    Routine FadeOut(float seconds);
    void ShowHealthbar(float alpha);
};

}  // namespace lk
