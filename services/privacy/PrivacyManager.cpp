/*
 * Gathers the tracking permission and the acceptance of the terms into one set of events.
 * AppTracking completes when the first valid scene has loaded; PrivacyManager listens to that and
 * to GDPRManager's consent changes, and passes each on as its own event followed by the general
 * PrivacyStateUpdatedAction. Both Initialize calls belong before that scene loads, so that the
 * completion is heard.
 */
#include "services/privacy/PrivacyManager.h"

#include "engine/scene/GameContext.h"
#include "services/general/SceneLoader.h"
#include "services/privacy/GDPRManager.h"

namespace lk {

AppTracking& AppTracking::Of(GameContext& ctx) {
    return ctx.Statics<AppTracking>();
}

void AppTracking::Initialize(GameContext& ctx) {
    auto& a = Of(ctx);
    // A second subscription would raise the completion twice.
    if (a.initialized) return;
    a.initialized = true;
    SceneLoader::State(ctx).LoadedFirstValidSceneAction.Subscribe([&ctx] {
        auto& t = Of(ctx);
        // Set before the event is raised, so that listeners already read the request as completed.
        t.HasCompletedAuthRequest = true;
        t.CompletedAuthRequestAction.Raise();
    });
}

PrivacyManager& PrivacyManager::State(GameContext& ctx) {
    return ctx.Statics<PrivacyManager>();
}

bool PrivacyManager::HasPlayerAcceptedTerms(GameContext& ctx) {
    return GDPRManager::State(ctx).HasGivenConsent;
}

void PrivacyManager::Initialize(GameContext& ctx) {
    auto& p = State(ctx);
    if (p.initialized) return;
    p.initialized = true;
    AppTracking::Of(ctx).CompletedAuthRequestAction.Subscribe([&ctx] {
        auto& s = State(ctx);
        s.HasCompletedAppTrackingPermissionRequest = true;
        s.AppTrackingPermissionStateUpdatedAction.Raise();
        s.PrivacyStateUpdatedAction.Raise();
    });
    // The new value is ignored because acceptance and withdrawal are announced alike; listeners
    // ask HasPlayerAcceptedTerms.
    GDPRManager::State(ctx).ConsentStateChangeAction.Subscribe([&ctx](bool) {
        auto& s = State(ctx);
        s.TermsAcceptedStateUpdatedAction.Raise();
        s.PrivacyStateUpdatedAction.Raise();
    });
}

}  // namespace lk
