#include "game/combat/KnockoutTimer.h"

#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"

namespace lk {

void KnockoutTimer::SetValue(float v) {
    value_ = Clamp01(v);
    if (fill) fill->fillAmount = value_;
}

void KnockoutTimer::Follow(Node* target) {
    target_ = target;
    targetAlive_ = target ? target->AliveToken() : std::weak_ptr<void>();
    Place();
}

void KnockoutTimer::SetHidden(bool hidden) {
    hidden_ = hidden;
    Place();
}

bool KnockoutTimer::Shown() const {
    return dial ? dial->ActiveInHierarchy() : !hidden_;
}

void KnockoutTimer::LateUpdate(float) {
    Place();
}

void KnockoutTimer::Place() {
    // After the frame's moves and tweens, so the dial never trails the figure by a frame.
    const bool alive = target_ && !targetAlive_.expired() && !target_->IsDestroyed();
    if (alive) GetNode().SetWorldPosition(target_->WorldPosition() + offset);
    if (dial) dial->SetActive(!hidden_ && (!target_ || (alive && target_->ActiveInHierarchy())));
}

}  // namespace lk
