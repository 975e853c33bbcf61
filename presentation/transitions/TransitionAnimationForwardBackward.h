#pragma once
#include "presentation/transitions/BaseTransition.h"

#include <map>

namespace lk {

class TransitionClip;

// Plays a clip forwards to come in and backwards to go out. A new request cancels whatever the
// earlier one still waited for.
class TransitionAnimationForwardBackward : public BaseTransition {
  public:
    TransitionClip* animationComponent = nullptr;
    bool isTransitioning = false;

    // Runs once when the clip reaches the end it was played towards, unless a new request
    // comes first.
    void RegisterCallback(Callback onComplete);
    bool Transitioning() const override { return isTransitioning; }
    size_t WaitingCallbacks() const { return reachedEnd_.size(); }
    std::string TypeName() const override { return "TransitionAnimationForwardBackward"; }

  protected:
    void Update(float dt) override;
    void StartTransitionIn(bool instant, Callback completion) override;
    void StartTransitionOut(bool instant, Callback completion) override;

  private:
    void Start(bool forwards, bool instant, Callback completion);
    void RaiseReachedEnd();
    void RaiseRequested();
    // Handlers by registration, each pair sharing one clearing step.
    std::map<uint64_t, Callback> reachedEnd_;
    std::map<uint64_t, Callback> requested_;
    uint64_t nextHandler_ = 0;
};

}  // namespace lk
