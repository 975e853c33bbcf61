#pragma once
#include <string>
#include <vector>

namespace lk {

class GameContext;

// The game's analytics events. Kept in order for this run; the service that sends them on
// reads them from here.
struct AnalyticsManager {
    std::vector<std::string> events;
    static void NewEvent(GameContext& ctx, const std::string& name);
    static const std::vector<std::string>& Events(GameContext& ctx);
};

}  // namespace lk
