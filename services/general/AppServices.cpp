/*
 * Brings up the framework services in a fixed order and holds what must outlive the start-up call.
 * Settings are read first, then come consent and tracking, then remote values and analytics, while
 * attribution waits for the first valid scene. From there, changes of the terms are passed on to
 * the attribution flags.
 */
#include "services/general/AppServices.h"

#include "engine/platform/FileRead.h"
#include "engine/scene/GameContext.h"
#include "services/analytics/AnalyticsFile.h"
#include "services/analytics/AnalyticsSdkManager.h"
#include "services/general/SceneLoader.h"
#include "services/privacy/GDPRManager.h"
#include "services/privacy/PrivacyManager.h"
#include "services/remoteconfig/ABTest.h"
#include "services/remoteconfig/RemoteConfigFile.h"
#include "services/remoteconfig/RemoteConfigManager.h"

#include <nlohmann/json.hpp>

namespace lk {

namespace {
// remote owns the object that ctx.remote points to. analytics only borrows: the file itself is
// moved to the AnalyticsManager.
struct OwnedServices {
    std::unique_ptr<ServiceRemoteValues> remote;
    AnalyticsFile* analytics = nullptr;
};
}  // namespace

ServiceSettings ServiceSettings::Read(GameContext& ctx, const std::string& path) {
    ServiceSettings s;
    std::string text, error;
    FileReadFailure failure = FileReadFailure::None;
    if (!ReadRegularFile(path, 16 * 1024, text, error, &failure)) {
        // A missing file is a normal case and stays silent; other read failures are logged. Both
        // leave the keys empty.
        if (failure != FileReadFailure::Missing)
            ctx.log.Warning("Service settings not read from " + path + ": " + error);
        return s;
    }
    // With exceptions switched off, a syntax error gives a discarded value, which the next test
    // catches.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        ctx.log.Warning("Service settings in " + path + " are not a JSON object");
        return s;
    }
    if (auto it = j.find("developerKey"); it != j.end() && it->is_string())
        s.developerKey = it->get<std::string>();
    if (auto it = j.find("attributionKey"); it != j.end() && it->is_string())
        s.attributionKey = it->get<std::string>();
    return s;
}

AttributionManager& AttributionManager::Of(GameContext& ctx) {
    return ctx.Statics<AttributionManager>();
}

namespace {
// Connecting needs the key, the first scene, accepted terms and a finished tracking request. Once
// set, IsConnected stays set and only optedIn follows the terms: accepting and then withdrawing
// ends with IsConnected true and optedIn false.
void FollowTermsForAttribution(GameContext& ctx) {
    auto& a = AttributionManager::Of(ctx);
    if (!a.hasKey || !a.HasStartHappened) return;
    const bool accepted = PrivacyManager::HasPlayerAcceptedTerms(ctx);
    if (accepted && !a.IsConnected && AppTracking::Of(ctx).HasCompletedAuthRequest) a.IsConnected = true;
    if (a.IsConnected) a.optedIn = accepted;
}
}  // namespace

void InitializeAppServices(GameContext& ctx, const AppServicesConfig& config) {
    auto& st = ctx.Statics<AppServicesState>();
    // A second call would subscribe to the first-scene event again and create a second
    // AnalyticsSdkManager.
    if (st.initialized) return;
    st.initialized = true;
    st.settings = ServiceSettings::Read(ctx, config.dataDir + "/services.json");

    GDPRManager::Initialize(ctx);
    PrivacyManager::Initialize(ctx);
    AppTracking::Initialize(ctx);

    auto& owned = ctx.Statics<OwnedServices>();
    const std::string remotePath =
        config.remoteConfigPath.empty() ? config.dataDir + "/remote-config.json" : config.remoteConfigPath;
    RemoteConfigManager::Initialize(ctx, std::make_unique<RemoteConfigFile>(ctx, remotePath));
    owned.remote = std::make_unique<ServiceRemoteValues>(ctx);
    ctx.remote = owned.remote.get();

    std::vector<std::unique_ptr<IAnalyticsPlatform>> platforms;
    auto file = std::make_unique<AnalyticsFile>(ctx, config.dataDir);
    // Taken before the move below, which leaves the local pointer empty.
    owned.analytics = file.get();
    platforms.push_back(std::move(file));
    AnalyticsManager::Initialize(ctx, std::move(platforms));

    auto& attribution = AttributionManager::Of(ctx);
    attribution.hasKey = !st.settings.attributionKey.empty();
    if (!attribution.hasKey) ctx.log.Info("Attribution is off: no attribution key in services.json");
    // accept is copied because config is only a reference and may be gone when the first scene
    // arrives.
    SceneLoader::State(ctx).LoadedFirstValidSceneAction.Subscribe([&ctx, accept = config.acceptTerms] {
        if (accept) GDPRManager::UpdateConsentState(ctx, true);
        // Kept across scene loads, like the service it stands for.
        Node* sdk = ctx.GetScene().CreateNode("AnalyticsSdkManager");
        sdk->persistent = true;
        sdk->AddComponent<AnalyticsSdkManager>();
        AttributionManager::Of(ctx).HasStartHappened = true;
        // Applies the terms as they stand now; the subscription below covers changes from here on.
        FollowTermsForAttribution(ctx);
        PrivacyManager::State(ctx).TermsAcceptedStateUpdatedAction.Subscribe(
            [&ctx] { FollowTermsForAttribution(ctx); });
    });
}

long long AnalyticsEventsWritten(GameContext& ctx) {
    // Null until InitializeAppServices has run, which reads as zero lines.
    auto* a = ctx.Statics<OwnedServices>().analytics;
    return a ? a->Written() : 0;
}

}  // namespace lk
