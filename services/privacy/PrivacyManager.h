#pragma once
#include "engine/core/Event.h"

namespace lk {

class GameContext;

// The app-tracking permission. The desktop has no system prompt: the request completes, granted,
// when the first scene is up.
struct AppTracking {
    bool HasCompletedAuthRequest = false;
    bool initialized = false;
    Event<> CompletedAuthRequestAction;
    static AppTracking& Of(GameContext& ctx);
    static void Initialize(GameContext& ctx);
    static bool HasAppTrackingAuthorization() { return true; }
};

// Both privacy steps in one place; analytics, remote values and attribution wait on it.
struct PrivacyManager {
    bool HasCompletedAppTrackingPermissionRequest = false;
    bool initialized = false;
    Event<> PrivacyStateUpdatedAction;
    Event<> AppTrackingPermissionStateUpdatedAction;
    Event<> TermsAcceptedStateUpdatedAction;

    static PrivacyManager& State(GameContext& ctx);
    static void Initialize(GameContext& ctx);
    static bool AppTrackingPermissionEnabled() { return AppTracking::HasAppTrackingAuthorization(); }
    static bool HasPlayerAcceptedTerms(GameContext& ctx);
};

}  // namespace lk
