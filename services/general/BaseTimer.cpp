/*
 * Counts timers down in the frame's timer phase and raises their completion events when no time is
 * left. A concrete timer supplies the period, ActivateTimer starts or resumes it, and Tick
 * subtracts the frame time. The one-shot timer and the polling loop are both a SetTimer with a
 * listener on TimerCompleteAction.
 */
#include "services/general/BaseTimer.h"

#include "engine/run/MainThreadQueue.h"
#include "engine/scene/GameContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace lk {

// With a period of 10 and 2.5 left this gives (10 - 2.5) / 10 = 0.75. The clamp matters because
// IncrementRemainingTime can lift the remainder above the period, which would give a negative
// fraction.
float BaseTimer::CompleteFraction() const {
    float d = GetTimerDuration();
    if (d <= 0) return 0;
    return std::clamp((d - timeRemaining_) / d, 0.0f, 1.0f);
}

// Deactivating drops the remaining time, so the next activation starts a full period. To hold a
// count and keep its remainder, use IsPaused.
void BaseTimer::ActivateTimer(bool activate) {
    hasActivateBeenCalled_ = true;
    if (!activate) {
        active_ = false;
        timeRemaining_ = 0;
        return;
    }
    active_ = true;
    // A timer that ran out (or never ran) starts a full period; a running one carries on.
    bool ranOut = timeRemaining_ <= 0 || std::fabs(CompleteFraction() - 1.0f) < 1e-5f;
    if (ranOut) timeRemaining_ = GetTimerDuration();
}

void BaseTimer::IncrementRemainingTime(float seconds) {
    if (!active_) return;
    timeRemaining_ += seconds;
    CheckIfTimerIsComplete();
}

void BaseTimer::CheckIfTimerIsComplete() {
    if (timeRemaining_ > 0) return;
    // The state is cleared before the events so that a listener may call ActivateTimer for another
    // period; clearing it afterwards would undo that restart. TimerWhileLoop depends on this
    // order.
    active_ = false;
    timeRemaining_ = 0;
    TimerCompleteAction.Raise();
    timerCompleteEvent.Raise();
}

void BaseTimer::OnEnable() {
    // Ticks arrive only while the component is enabled; a disabled timer keeps its remaining time.
    subs.Add(Ctx().onTimers, [this](float dt, float udt) { Tick(dt, udt); });
}

void BaseTimer::OnDisable() {
    subs.Clear();
}

void BaseTimer::Tick(float dt, float unscaledDt) {
    if (!active_ || IsPaused) return;
    timeRemaining_ -= useUnscaledTime_ ? unscaledDt : dt;
    CheckIfTimerIsComplete();
}

SetTimer* SetTimer::CreateTimerInScene(GameContext& ctx, const std::string& name, bool keepAcrossScenes,
                                       bool useUnscaledTime) {
    Node* n = ctx.GetScene().CreateNode(name.empty() ? "SetTimer" : name);
    n->persistent = keepAcrossScenes;
    auto* t = n->AddComponent<SetTimer>();
    t->SetToUseUnscaledTime(useUnscaledTime);
    return t;
}

namespace {
std::string DurationName(float d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(d));
    return std::string("Timer ") + buf + "s";
}
}  // namespace

SetTimer* SetTimer::StartTimer(GameContext& ctx, float duration, std::function<void()> onComplete,
                               const std::string& objectName, bool keepAcrossScenes, bool useUnscaledTime) {
    SetTimer* t = CreateTimerInScene(ctx, objectName.empty() ? DurationName(duration) : objectName,
                                     keepAcrossScenes, useUnscaledTime);
    t->SetTimerDuration(duration);
    Node* node = &t->GetNode();
    t->TimerCompleteAction.Subscribe([cb = std::move(onComplete), node] {
        if (cb) cb();
        node->Destroy();
    });
    // A zero duration would complete inside ActivateTimer's period check; count from the next frame.
    t->ActivateTimer(true);
    // SetTimeRemaining does not test for completion, so the timer stays active with nothing left
    // and its next Tick ends it. A negative duration is raised to zero here.
    if (duration <= 0) t->SetTimeRemaining(0);
    return t;
}

void TimerWhileLoop(GameContext& ctx, std::function<bool()> completeCondition,
                    std::function<void()> onComplete, bool keepAcrossScenes) {
    SetTimer* t = SetTimer::CreateTimerInScene(ctx, "TimerWhileLoop", keepAcrossScenes, true);
    t->SetTimerDuration(0.1f);
    struct Loop {
        std::function<bool()> cond;
        std::function<void()> done;
        EventToken token;
        bool finished = false;
    };
    // Shared because the check is copied into the event and also called directly; both copies must
    // see the same token and finished flag.
    auto loop = std::make_shared<Loop>();
    loop->cond = std::move(completeCondition);
    loop->done = std::move(onComplete);
    auto check = [t, loop] {
        if (loop->finished) return;
        if (loop->cond && loop->cond()) {
            loop->finished = true;
            t->TimerCompleteAction.Unsubscribe(loop->token);
            t->GetNode().Destroy();
            if (loop->done) loop->done();
            return;
        }
        // The remaining time is zero at this point, so this starts another full 0.1 s before the
        // condition is asked again.
        t->ActivateTimer(true);
    };
    // The token must be stored before the first check, since a condition that already holds
    // unsubscribes with it.
    loop->token = t->TimerCompleteAction.Subscribe(check);
    check();
}

void ThreadSafeCallbackController::Initialize(GameContext&) {}

void ThreadSafeCallbackController::CallbackOnThreadSafe(GameContext& ctx, std::function<void()> callback) {
    // Any thread may call this: it only touches the locked queue, and the frame loop runs the
    // callback on the main thread at the start of the next frame.
    ctx.MainThread().Post(std::move(callback));
}

}  // namespace lk
