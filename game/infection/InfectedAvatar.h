#pragma once
#include "engine/anim/Skeleton.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <memory>
#include <vector>

namespace lk {

class GameContext;
class Group;
class MonsterAvatar;
class Node;
class ParticleBurst;

// The infected monster above the match board: it scales in sickly green with bubbles rising,
// shakes when an attack lands, and once cured turns back to its own colours and walks off.
class InfectedAvatar : public Component {
  public:
    // Canvas points per world unit of the walk: the view is ten units tall.
    static constexpr float kPointsPerUnit = 192;
    static constexpr float kScaleInSeconds = 0.25f;
    static constexpr float kShakeAmplitude = 1.5f;
    static constexpr float kWalkAfter = 0.125f, kFadeFrom = 1, kGoneAt = 2;

    MonsterAvatar* monsterAvatar = nullptr;
    std::vector<ParticleBurst*> infectedParticles;
    Color infectedMaterial = Color::RGB(0x9be27a);  // a sickly green over the monster's colours
    Color curedMaterial = colors::White;
    ParticleBurst* cureEffect = nullptr;
    float walkSpeed = 1;  // world units per second
    Group* canvasGroup = nullptr;
    bool exiting = false;
    float lerp = 0;

    // A figure of that rig under holder, infected, scaling in.
    static InfectedAvatar* Create(GameContext& ctx, Node* holder,
                                  const std::shared_ptr<const SkeletonData>& rig, float scale = 1);
    // Uses an existing figure with the given looks: infected now, bubbles on.
    void Setup(MonsterAvatar* baseAvatar, Color infected, Color cured);
    void Hit();
    void Cure();
    void SetInfectedParticles(bool active);

    bool ScalingIn() const { return scaleTime_ >= 0; }
    float ExitElapsed() const { return exitTime_; }
    std::string TypeName() const override { return "InfectedAvatar"; }

  protected:
    void Update(float dt) override;

  private:
    float scaleTime_ = -1;
    float exitTime_ = 0;
    bool walking_ = false;
};

}  // namespace lk
