/*
 * Moves a playing clip through its normalised time, samples it and stops it at the end.
 */
#include "presentation/transitions/TransitionClip.h"

#include "engine/anim/Tween.h"
#include "engine/scene/GameContext.h"

#include <algorithm>

namespace lk {

void TransitionClip::Update(float) {
    if (!playing_) return;
    // With length 0.5, a scaled delta of 0.05 s gives a step of 0.1.
    const float step =
        length > 0 ? Ctx().time.unscaledDeltaTime * Ctx().Tweens().TransitionSpeed() / length : 1;
    normalizedTime = std::clamp(normalizedTime + step * speed, 0.0f, 1.0f);
    Sample();
    if ((speed >= 0 && normalizedTime >= 1) || (speed < 0 && normalizedTime <= 0)) playing_ = false;
}

}  // namespace lk
