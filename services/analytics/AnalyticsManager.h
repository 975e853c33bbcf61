#pragma once
#include <memory>
#include <string>
#include <vector>

namespace lk {

class GameContext;

enum class AnalyticsProgressionType { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };

// Where events go. A platform sends nothing until it is started, and it is started only once the
// player has accepted the terms.
class IAnalyticsPlatform {
  public:
    virtual ~IAnalyticsPlatform() = default;
    virtual void Initialize() = 0;
    virtual void Stop() = 0;
    virtual bool Started() const = 0;
    virtual void NewEvent(const std::string& eventName) = 0;
    virtual void NewEvent(const std::string& eventName, float value) = 0;
    virtual void NewProgressionEvent(AnalyticsProgressionType type, int score,
                                     const std::vector<std::string>& progressionValues) = 0;
};

// The game's analytics events: forwarded to every started platform, dropped (never queued) while
// none is. The names raised this run are also kept in memory, newest last, for the game's checks.
struct AnalyticsManager {
    static constexpr size_t kKept = 1000;
    std::vector<std::string> events;
    long long dropped = 0;
    std::vector<std::unique_ptr<IAnalyticsPlatform>> AnalyticsPlatforms;
    bool initialized = false;

    // Takes the platforms and starts them when the terms are accepted; stops them if withdrawn.
    static void Initialize(GameContext& ctx, std::vector<std::unique_ptr<IAnalyticsPlatform>> platforms);
    static void NewEvent(GameContext& ctx, const std::string& name);
    static void NewEvent(GameContext& ctx, const std::string& name, float value);
    static void NewProgressionEvent(GameContext& ctx, AnalyticsProgressionType type, int score,
                                    const std::vector<std::string>& values);
    static const std::vector<std::string>& Events(GameContext& ctx);

  private:
    static void Remember(GameContext& ctx, const std::string& name);
};

}  // namespace lk
