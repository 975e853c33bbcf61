/*
 * Drives a transition clip towards one of its ends and reports the arrival. A request first
 * cancels the handlers of the one before, then either jumps to the end pose or starts the clip and
 * registers the completion. Update only watches: the clip advances its own time, and when it
 * stands at the end its speed points to, the waiting handlers run.
 */
#include "presentation/transitions/TransitionAnimationForwardBackward.h"

#include "presentation/transitions/TransitionClip.h"

#include <cmath>
#include <limits>

namespace lk {

namespace {
bool Near(float a, float b) {
    return std::fabs(a - b) <= 1e-5f;
}
}  // namespace

void TransitionAnimationForwardBackward::StartTransitionIn(bool instant, Callback completion) {
    Start(true, instant, std::move(completion));
}

void TransitionAnimationForwardBackward::StartTransitionOut(bool instant, Callback completion) {
    Start(false, instant, std::move(completion));
}

void TransitionAnimationForwardBackward::Start(bool forwards, bool instant, Callback completion) {
    RaiseRequested();  // whatever an earlier request waited for is cancelled, not run
    TransitionClip* clip = animationComponent;
    if (instant) {
        isTransitioning = false;
        if (clip) {
            clip->Play();
            clip->normalizedTime = forwards ? 1.0f : 0.0f;
            clip->Sample();
            clip->Stop();
        }
        RaiseReachedEnd();
        return;
    }
    if (clip) {
        clip->speed = forwards ? 1.0f : -1.0f;
        clip->normalizedTime = forwards ? 0.0f : 1.0f;
        clip->Play();
    }
    isTransitioning = true;
    RegisterCallback(std::move(completion));
}

void TransitionAnimationForwardBackward::RegisterCallback(Callback onComplete) {
    // Ids are never reused, so a late clear from an old handler cannot remove a newer
    // registration.
    const uint64_t id = ++nextHandler_;
    auto clear = [this, id] {
        reachedEnd_.erase(id);
        requested_.erase(id);
    };
    reachedEnd_[id] = [clear, onComplete] {
        if (onComplete) onComplete();
        clear();
    };
    requested_[id] = clear;
}

// Running from a copy keeps a handler alive while it erases its own map entry, and the count check
// skips those an earlier handler cancelled.
void TransitionAnimationForwardBackward::RaiseReachedEnd() {
    auto run = reachedEnd_;  // handlers clear themselves as they run
    for (auto& [id, f] : run)
        if (reachedEnd_.count(id)) f();
}

void TransitionAnimationForwardBackward::RaiseRequested() {
    auto run = requested_;
    for (auto& [id, f] : run)
        if (requested_.count(id)) f();
}

void TransitionAnimationForwardBackward::Update(float) {
    if (!isTransitioning) return;
    TransitionClip* clip = animationComponent;
    if (!clip) {
        isTransitioning = false;
        RaiseReachedEnd();
        return;
    }
    const bool forwards = Near(clip->speed, 1);
    if ((forwards && Near(clip->normalizedTime, 1)) || (!forwards && Near(clip->normalizedTime, 0))) {
        // Lowered before the handlers run, because one of them may start the next transition and
        // raise it again.
        isTransitioning = false;
        RaiseReachedEnd();
    }
}

}  // namespace lk
