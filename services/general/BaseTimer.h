#pragma once
#include "engine/core/Event.h"
#include "engine/scene/Component.h"

#include <functional>
#include <string>

namespace lk {

class GameContext;

// A count-down that calls back at zero. Counted in the frame's timer phase.
class BaseTimer : public Component {
  public:
    Event<> TimerCompleteAction;
    Event<> timerCompleteEvent;  // bound in scene data; raised right after TimerCompleteAction

    float TimeRemaining() const { return timeRemaining_; }
    bool TimerIsActive() const { return active_; }
    bool IsPaused = false;
    bool UseUnscaledTime() const { return useUnscaledTime_; }
    bool HasActivateBeenCalled() const { return hasActivateBeenCalled_; }

    virtual float GetTimerDuration() const = 0;
    float CompleteFraction() const;

    void ActivateTimer(bool activate);
    void SetToUseUnscaledTime(bool unscaled) { useUnscaledTime_ = unscaled; }
    void IncrementRemainingTime(float seconds);
    void SetTimeRemaining(float seconds) { timeRemaining_ = seconds; }
    void CheckIfTimerIsComplete();
    std::string TypeName() const override { return "BaseTimer"; }

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Tick(float dt, float unscaledDt);

  private:
    float timeRemaining_ = 0;
    bool active_ = false;
    bool useUnscaledTime_ = false;
    bool hasActivateBeenCalled_ = false;
};

class SetTimer : public BaseTimer {
  public:
    float timerDuration = 0;
    void SetTimerDuration(float d) { timerDuration = d; }
    float GetTimerDuration() const override { return timerDuration; }
    std::string TypeName() const override { return "SetTimer"; }

    // A new timer on a new object, not yet running.
    static SetTimer* CreateTimerInScene(GameContext& ctx, const std::string& name = "",
                                        bool keepAcrossScenes = false, bool useUnscaledTime = true);
    // A started one-shot: onComplete runs on the first frame whose accumulated time reaches
    // the duration (never in this call), then the timer's object goes away.
    static SetTimer* StartTimer(GameContext& ctx, float duration, std::function<void()> onComplete,
                                const std::string& objectName = "", bool keepAcrossScenes = false,
                                bool useUnscaledTime = true);
};

// Polls a condition every 0.1 s of real time (and once at once) until it holds, then calls back.
void TimerWhileLoop(GameContext& ctx, std::function<bool()> completeCondition,
                    std::function<void()> onComplete, bool keepAcrossScenes = true);

// Hands a callback from any thread to the frame loop.
struct ThreadSafeCallbackController {
    static void Initialize(GameContext& ctx);
    static void CallbackOnThreadSafe(GameContext& ctx, std::function<void()> callback);
};

}  // namespace lk
