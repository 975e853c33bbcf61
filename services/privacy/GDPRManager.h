#pragma once
#include "engine/core/Event.h"

#include <string>

namespace lk {

class GameContext;

// The terms of service, accepted once per installation. Until the service save records are in,
// the answer is kept in the preferences under kConsentKey (1 = accepted).
struct GDPRManager {
    static constexpr const char* kConsentKey = "termsAccepted";
    static constexpr float kDialogDelay = 0.1f;
    static constexpr const char* kPrivacyPage = "https://lairkeep.example/privacy";

    bool HasGivenConsent = false;
    bool UseNativeConsentDialogue = true;
    bool initialized = false;
    int dialogsShown = 0;
    Event<bool> ConsentStateChangeAction;

    static GDPRManager& State(GameContext& ctx);
    // Restores the stored answer and asks, shortly after the first scene, when there is none.
    static void Initialize(GameContext& ctx);
    static void UpdateConsentState(GameContext& ctx, bool value);
    // Opens the privacy page in the browser.
    static void ViewTerms(GameContext& ctx);
    static bool HasGivenConsentNow(GameContext& ctx) { return State(ctx).HasGivenConsent; }
    static void ShowConsentDialog(GameContext& ctx);
};

}  // namespace lk
