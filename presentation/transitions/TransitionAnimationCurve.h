#pragma once
#include "engine/core/Event.h"
#include "presentation/transitions/BaseTransition.h"
#include "presentation/transitions/TransitionCurve.h"

namespace lk {

// Drives one value along a curve: forwards to come in, backwards to go out. Whoever listens to
// valueUpdatedEvent applies it (as a scale, an offset, an opacity).
class TransitionAnimationCurve : public BaseTransition {
  public:
    float currentCurveTime = 0;
    float targetCurveTime = 0;
    float transitionSpeed = 1;  // curve time per second
    float valueMultiplier = 1;
    TransitionCurve transitionCurve;
    Event<float> valueUpdatedEvent;
    Callback completeAction;
    bool hasCalledTransition = false;

    float StartTime() const { return transitionCurve.StartTime(); }
    float EndTime() const { return transitionCurve.EndTime(); }
    void UpdateTime(float time);
    bool Transitioning() const override { return Enabled(); }
    std::string TypeName() const override { return "TransitionAnimationCurve"; }

  protected:
    void Awake() override;
    void Update(float dt) override;
    void StartTransitionIn(bool instant, Callback completion) override;
    void StartTransitionOut(bool instant, Callback completion) override;

  private:
    bool begun_ = false;  // a transition started before the object first woke keeps running
};

}  // namespace lk
