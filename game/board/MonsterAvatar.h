#pragma once
#include "engine/anim/Skeleton.h"
#include "engine/scene/Component.h"

#include <functional>
#include <memory>

namespace lk {

class GameContext;
class Node;

// A monster's figure on the board: plays its animations and tells whether it is down.
class MonsterAvatar : public Component {
public:
    Figure* figure = nullptr;
    bool dead = false;
    float healthFraction = 1;

    // A figure node under parent, made from the rig; idle from the start.
    static MonsterAvatar* Create(GameContext& ctx, Node* parent, const std::shared_ptr<const SkeletonData>& rig,
                                 float scale = 1);

    bool IsDead() const { return dead; }
    // Grows from nothing to full size.
    void ScaleIn(float seconds = 0.25f);
    // One attack; onHit runs at the moment it lands ("OnDamaging"), or at the end if the rig has none.
    void PlayAttack(std::function<void()> onHit);
    void ShowHit(float remainingFraction);
    void PlayDeath();
    void Revive();
    void Healed(float fraction);
    void SetColor(Color c);
    std::string TypeName() const override { return "MonsterAvatar"; }

private:
    std::function<void()> pendingHit_;
    bool hitLanded_ = false;
    bool subscribed_ = false;
    void Listen();
};

}  // namespace lk
