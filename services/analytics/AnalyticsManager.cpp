#include "services/analytics/AnalyticsManager.h"

#include "engine/scene/GameContext.h"

namespace lk {

void AnalyticsManager::NewEvent(GameContext& ctx, const std::string& name) {
    auto& a = ctx.Statics<AnalyticsManager>();
    if (a.events.size() >= kKept) {
        // Drop the oldest half at once, so a long run pays for the move rarely.
        a.events.erase(a.events.begin(), a.events.begin() + kKept / 2);
        a.dropped += kKept / 2;
    }
    a.events.push_back(name);
}

const std::vector<std::string>& AnalyticsManager::Events(GameContext& ctx) {
    return ctx.Statics<AnalyticsManager>().events;
}

}  // namespace lk
