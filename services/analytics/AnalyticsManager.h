#pragma once
#include <string>
#include <vector>

namespace lk {

class GameContext;

// The game's analytics events. Kept in order for this run; the service that sends them on
// reads them from here.
struct AnalyticsManager {
    // The newest events; older ones are dropped past this many, as nothing sends them yet.
    static constexpr size_t kKept = 1000;
    std::vector<std::string> events;
    long long dropped = 0;
    static void NewEvent(GameContext& ctx, const std::string& name);
    static const std::vector<std::string>& Events(GameContext& ctx);
};

}  // namespace lk
