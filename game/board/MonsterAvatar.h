#pragma once
#include "engine/anim/Skeleton.h"
#include "engine/scene/Component.h"

#include <functional>
#include <memory>

namespace lk {

class GameContext;
class Node;
class AnimationWrapper;
class Healthbar;
class ParticleBurst;
enum class CombatState;

// A monster's figure: plays its combat states, flashes red when hit, shows its health and
// lies stunned while knocked out.
class MonsterAvatar : public Component {
  public:
    Figure* figure = nullptr;
    AnimationWrapper* animationWrapper = nullptr;
    ParticleBurst* stunParticles = nullptr;
    Healthbar* healthbar = nullptr;
    float currentHealthLerp = 0;
    std::function<void()> onDamageAction;
    bool scaling = false;
    bool dead = false;

    // A figure node under parent, made from the rig; idle from the start.
    static MonsterAvatar* Create(GameContext& ctx, Node* parent,
                                 const std::shared_ptr<const SkeletonData>& rig, float scale = 1,
                                 bool withHealthbar = true);

    bool IsDead() const { return dead; }
    void Scale();
    void Attack(std::function<void()> onHit);
    void Hit(float remaining);
    void Die();
    void Heal();
    void Revive();
    void PlayDeadInstant();
    void SetColour(Color c);
    void SetAnimationState(CombatState state);
    void UpdateHealthbar(float value);
    CombatState GetCombatState() const;
    std::string TypeName() const override { return "MonsterAvatar"; }

  protected:
    void Update(float dt) override;

  private:
    Color colour_ = colors::White;
    float scaleTime_ = -1;
    float targetScale_ = 1;
};

}  // namespace lk
