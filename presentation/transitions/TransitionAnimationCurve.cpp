/*
 * Moves a curve time towards the end to come in and towards the start to go out, raising the
 * curve's value at each step. A new request keeps the current time, so a change reversed halfway
 * turns back from where it is. The component is enabled only while a change runs.
 */
#include "presentation/transitions/TransitionAnimationCurve.h"

#include "engine/anim/Tween.h"
#include "engine/scene/GameContext.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lk {

void TransitionAnimationCurve::Awake() {
    // No work per frame until a transition starts.
    if (!begun_) SetEnabled(false);
}

void TransitionAnimationCurve::StartTransitionIn(bool instant, Callback completion) {
    begun_ = true;
    SetEnabled(true);
    completeAction = std::move(completion);  // the one under way, if any, is dropped
    targetCurveTime = EndTime();
    // The target is already set, so this finishes and runs the completion inside the call.
    if (instant) UpdateTime(EndTime());
}

void TransitionAnimationCurve::StartTransitionOut(bool instant, Callback completion) {
    begun_ = true;
    SetEnabled(true);
    completeAction = std::move(completion);
    targetCurveTime = StartTime();
    if (instant) UpdateTime(StartTime());
}

void TransitionAnimationCurve::Update(float) {
    // Unscaled time keeps screens moving when game time is slowed or stopped.
    const float step = Ctx().time.unscaledDeltaTime * transitionSpeed * Ctx().Tweens().TransitionSpeed();
    const float t = currentCurveTime < targetCurveTime ? std::min(targetCurveTime, currentCurveTime + step)
                                                       : std::max(targetCurveTime, currentCurveTime - step);
    UpdateTime(t);
}

void TransitionAnimationCurve::UpdateTime(float time) {
    currentCurveTime = time;
    valueUpdatedEvent.Raise(transitionCurve.Evaluate(time) * valueMultiplier);
    const bool towardsEnd = std::fabs(targetCurveTime - EndTime()) <=
                            std::numeric_limits<float>::epsilon() * std::max(1.0f, std::fabs(EndTime()));
    const bool finished = towardsEnd ? time >= targetCurveTime : time <= targetCurveTime;
    if (!finished) return;
    // Switched off before the completion runs, because the completion may start another
    // transition, which switches it on again.
    SetEnabled(false);
    if (completeAction) {
        Callback done = std::move(completeAction);
        completeAction = nullptr;
        done();
    }
}

}  // namespace lk
