#include "services/analytics/AnalyticsManager.h"

#include "engine/scene/GameContext.h"

namespace lk {

void AnalyticsManager::NewEvent(GameContext& ctx, const std::string& name) {
    ctx.Statics<AnalyticsManager>().events.push_back(name);
}

const std::vector<std::string>& AnalyticsManager::Events(GameContext& ctx) {
    return ctx.Statics<AnalyticsManager>().events;
}

}  // namespace lk
