#pragma once
#include "presentation/transitions/BaseTransition.h"

#include <vector>

namespace lk {

class Group;

// Fades an interface group's opacity in and out; while it is in, the group takes presses and
// keeps them from what lies beneath.
class TransitionCanvasGroupFade : public BaseTransition {
  public:
    float transitionSpeed = 3;  // opacity per second: a full fade takes a third of a second
    Group* canvasGroup = nullptr;
    float targetAlpha = 0;
    // One-shot handlers waiting for the group to arrive fully in or fully out.
    std::vector<Callback> transitionedFullyInAction;
    std::vector<Callback> transitionedFullyOutAction;

    bool IsTransitioning() const;
    bool Transitioning() const override { return IsTransitioning(); }
    // Whether the group takes presses and keeps them from what lies beneath.
    void MakeInteractable(bool on);
    void UpdateAlpha(float value);
    std::string TypeName() const override { return "TransitionCanvasGroupFade"; }

  protected:
    void Awake() override;
    void Update(float dt) override;
    void StartTransitionIn(bool instant, Callback completion) override;
    void StartTransitionOut(bool instant, Callback completion) override;

  private:
    Group* GetGroup();
    float Alpha();
    void Arrive();
    static void RaiseAll(std::vector<Callback>& list);
};

}  // namespace lk
