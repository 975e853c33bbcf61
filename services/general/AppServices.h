#pragma once
#include <string>

namespace lk {

class GameContext;

struct AppServicesConfig {
    std::string dataDir;           // analytics.jsonl, services.json and remote-config.json live here
    std::string remoteConfigPath;  // empty: remote-config.json in the data folder
    bool acceptTerms = false;      // headless runs: the terms count as accepted at the first scene
};

// The keys of outside services, from "services.json" in the data folder (never in the source
// tree). They are never logged, shown or written anywhere; without one its service stays off.
struct ServiceSettings {
    std::string developerKey;
    std::string attributionKey;
    static ServiceSettings Read(GameContext& ctx, const std::string& path);
};

// The install-attribution service: connected only with its key, once the terms are accepted;
// opted out when they are withdrawn.
struct AttributionManager {
    bool HasStartHappened = false;
    bool IsConnected = false;
    bool optedIn = false;
    bool hasKey = false;
    static AttributionManager& Of(GameContext& ctx);
};

struct AppServicesState {
    bool initialized = false;
    ServiceSettings settings;
};

// Starts the framework services, before the first scene loads: consent, app tracking, remote
// values (GameContext::remote), analytics and attribution. Call once, before BootGame.
void InitializeAppServices(GameContext& ctx, const AppServicesConfig& config);
// Lines written to the analytics file this run.
long long AnalyticsEventsWritten(GameContext& ctx);

}  // namespace lk
