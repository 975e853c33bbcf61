#pragma once
#include "engine/core/Event.h"
#include "engine/scene/Component.h"

#include <functional>

namespace lk {

// Brings a piece of the interface in and takes it out with an animated change. Each direction
// raises a start and a complete notification, so content can chain further actions onto them.
class BaseTransition : public Component {
  public:
    using Callback = std::function<void()>;

    // Shows the object when a transition in starts and hides it once a transition out completes.
    bool disableObjectOnFullyOut = false;
    Event<> screenTransitionInStartEvent;
    Event<> screenTransitionInCompleteEvent;
    Event<> screenTransitionOutStartEvent;
    Event<> screenTransitionOutCompleteEvent;

    // A caller's onComplete runs exactly once for each request that finishes: at once for an
    // instant one, when the change has played for an animated one. A request replaced by a later
    // one before it finished never runs its onComplete.
    void TransitionIn(bool instant, Callback onComplete = {});
    void TransitionOut(bool instant, Callback onComplete = {});

    // For binding to controls: no completion.
    void EventFriendlyTransition(bool transitionIn) {
        transitionIn ? TransitionIn(false) : TransitionOut(false);
    }
    void EventFriendlyTransitionIn() { TransitionIn(false); }
    void EventFriendlyTransitionOut() { TransitionOut(false); }
    void EventFriendlyTransitionInInstant() { TransitionIn(true); }
    void EventFriendlyTransitionOutInstant() { TransitionOut(true); }

    // Whether a change is under way now.
    virtual bool Transitioning() const = 0;
    std::string TypeName() const override { return "BaseTransition"; }

  protected:
    // Each kind runs `completion` once its animated change has finished.
    virtual void StartTransitionIn(bool instant, Callback completion) = 0;
    virtual void StartTransitionOut(bool instant, Callback completion) = 0;

  private:
    // Counts requests, so that a completion of a replaced request can tell it is stale.
    uint64_t request_ = 0;
};

}  // namespace lk
