#include "presentation/transitions/BaseTransition.h"

#include "engine/scene/Node.h"

#include <memory>

namespace lk {

namespace {
// One caller's completion, run at most once whichever path reaches it first.
BaseTransition::Callback Once(BaseTransition::Callback f) {
    if (!f) return {};
    auto shared = std::make_shared<BaseTransition::Callback>(std::move(f));
    return [shared] {
        if (!*shared) return;
        auto run = std::move(*shared);
        *shared = nullptr;
        run();
    };
}
}  // namespace

void BaseTransition::TransitionIn(bool instant, Callback onComplete) {
    const uint64_t request = ++request_;
    Callback callerDone = Once(std::move(onComplete));
    if (disableObjectOnFullyOut) GetNode().SetActive(true);
    screenTransitionInStartEvent.Raise();
    std::weak_ptr<void> alive = GetNode().AliveToken();
    StartTransitionIn(instant, [this, alive, request, callerDone] {
        if (alive.expired() || request != request_) return;
        screenTransitionInCompleteEvent.Raise();
        if (callerDone) callerDone();
    });
    // An instant kind may already have completed through its own completion; the caller's then
    // ran there and runs no second time.
    if (instant && callerDone) callerDone();
}

void BaseTransition::TransitionOut(bool instant, Callback onComplete) {
    const uint64_t request = ++request_;
    Callback callerDone = Once(std::move(onComplete));
    screenTransitionOutStartEvent.Raise();
    std::weak_ptr<void> alive = GetNode().AliveToken();
    StartTransitionOut(instant, [this, alive, request, callerDone] {
        if (alive.expired() || request != request_) return;
        if (disableObjectOnFullyOut) GetNode().SetActive(false);
        screenTransitionOutCompleteEvent.Raise();
        if (callerDone) callerDone();
    });
    if (instant && callerDone) callerDone();
}

}  // namespace lk
