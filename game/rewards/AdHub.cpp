/*
 * Grants rewards by running the caller's callback at once, counting each grant in state kept by
 * the context rather than by the hub, so the count works without one.
 */
#include "game/rewards/AdHub.h"

#include "engine/scene/GameContext.h"
#include "services/analytics/AnalyticsManager.h"

#include <typeindex>

namespace lk {

AdHub* AdHub::Instance(GameContext& ctx) {
    return ctx.Instance<AdHub>();
}
AdHubShared& AdHub::Shared(GameContext& ctx) {
    return ctx.Statics<AdHubShared>();
}

void AdHub::Awake() {
    Ctx().RegisterInstance(std::type_index(typeid(AdHub)), this);
}

void AdHub::SubmitAd(GameContext& ctx, const std::function<void()>& callback, const std::string& placement) {
    if (AdHub* hub = Instance(ctx)) {
        hub->SubmitAd(callback, placement);
        return;
    }
    // With no hub the grant is counted but no analytics event is sent.
    ++Shared(ctx).granted;
    if (callback) callback();
}

void AdHub::SubmitAd(const std::function<void()>& callback, const std::string& placement) {
    GameContext& c = Ctx();
    // Counted before the callback, so a reward that reads the total finds itself included.
    ++Shared(c).granted;
    AnalyticsManager::NewEvent(c, "Reward:" + (placement.empty() ? std::string("unnamed") : placement));
    if (callback) callback();
}

void AdHub::OnStatusChange(GameContext& ctx) {
    Shared(ctx).OnAvailabilityChange.Raise();
}

}  // namespace lk
