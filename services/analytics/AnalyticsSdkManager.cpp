/*
 * Gates game events behind a cheater flag and serves remote configuration values with defaults.
 * Once started, the component publishes itself as the shared instance and listens for
 * configuration updates. Values are fetched on first request and kept as text, which the numeric
 * getters parse on each call.
 */
#include "services/analytics/AnalyticsSdkManager.h"

#include "engine/platform/Prefs.h"
#include "engine/scene/GameContext.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/privacy/PrivacyManager.h"
#include "services/remoteconfig/ABTest.h"
#include "services/remoteconfig/RemoteConfigDictionary.h"
#include "services/remoteconfig/RemoteConfigManager.h"

namespace lk {

AnalyticsSdkManager::Shared& AnalyticsSdkManager::Statics(GameContext& ctx) {
    return ctx.Statics<Shared>();
}

void AnalyticsSdkManager::Awake() {
    // The desktop always grants tracking; the terms still gate every event (AnalyticsManager).
    if (PrivacyManager::AppTrackingPermissionEnabled()) StartSdk();
}

void AnalyticsSdkManager::OnDestroy() {
    // A later instance may have taken the slot, so it is cleared only if it still points here.
    if (Statics(Ctx()).instance == this) Statics(Ctx()).instance = nullptr;
    // The handler captures this, so it must not outlive the component.
    if (subscribed_)
        if (auto* p = RemoteConfigManager::Platform(Ctx()))
            p->RemoteConfigDataUpdatedAction.Unsubscribe(updates_);
}

void AnalyticsSdkManager::StartSdk() {
    GameContext& ctx = Ctx();
    Statics(ctx).instance = this;
    isCheater = ctx.prefs && ctx.prefs->GetInt(kCheaterKey, 0) > 0;
    auto* p = RemoteConfigManager::Platform(ctx);
    // The platform may already be running, in which case values can be read before the first
    // update.
    remoteConfigsReady = p && p->Started();
    customDimension = ABTest::Name(ABTest::GetGroup(ctx));
    if (p) {
        updates_ = p->RemoteConfigDataUpdatedAction.Subscribe([this] { OnRemoteConfigsUpdated(); });
        subscribed_ = true;
    }
}

void AnalyticsSdkManager::OnRemoteConfigsUpdated() {
    // Emptied before the event is raised, so listeners that read values from it get fresh ones.
    remoteConfigs.clear();
    auto* p = RemoteConfigManager::Platform(Ctx());
    remoteConfigsReady = p && p->Started();
    Statics(Ctx()).OnLoadRemoteConfigs.Raise();
}

// Returns false only while configuration is not ready. A failed lookup is cached as empty text, so
// the source is asked once per key until the next update clears the cache.
bool AnalyticsSdkManager::remoteText(const std::string& key, std::string& text) {
    if (!remoteConfigsReady) return false;
    auto it = remoteConfigs.find(key);
    if (it == remoteConfigs.end()) {
        std::string fetched;
        if (!RemoteSourceText(Ctx(), key, fetched)) fetched.clear();
        it = remoteConfigs.emplace(key, fetched).first;
    }
    text = it->second;
    return true;
}

std::string AnalyticsSdkManager::GetRemoteValue(const std::string& key, const std::string& defaultValue) {
    std::string text;
    return remoteText(key, text) ? text : defaultValue;
}

int AnalyticsSdkManager::GetRemoteValue(const std::string& key, int defaultValue) {
    std::string text;
    int v = defaultValue;
    // Unready configuration or text that does not parse as an int gives the default.
    return remoteText(key, text) && TryGetValueFromString(text, v) ? v : defaultValue;
}

float AnalyticsSdkManager::GetRemoteValue(const std::string& key, float defaultValue) {
    std::string text;
    float v = defaultValue;
    return remoteText(key, text) && TryGetValueFromString(text, v) ? v : defaultValue;
}

void AnalyticsSdkManager::NewProgressionEvent(const std::string& progression01,
                                              const std::string& progression02,
                                              const std::string& progression03, int score) {
    if (isCheater) return;
    // Passing three values, even empty ones, meets the manager's limit of one to three.
    AnalyticsManager::NewProgressionEvent(Ctx(), AnalyticsProgressionType::Complete, score,
                                          {progression01, progression02, progression03});
}

void AnalyticsSdkManager::NewCompoundDesignEvent(const std::string& data) {
    if (!isCheater) AnalyticsManager::NewEvent(Ctx(), data);
}

void AnalyticsSdkManager::NewCompoundDesignEvent(float value, const std::string& data) {
    if (!isCheater) AnalyticsManager::NewEvent(Ctx(), data, value);
}

// Takes effect at once for this component and is stored as 1 or 0, which StartSdk reads back on a
// later start.
void AnalyticsSdkManager::IsCheater(bool value) {
    isCheater = value;
    if (Ctx().prefs) Ctx().prefs->SetInt(kCheaterKey, value ? 1 : 0);
}

}  // namespace lk
