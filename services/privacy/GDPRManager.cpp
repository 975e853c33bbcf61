#include "services/privacy/GDPRManager.h"

#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/GameContext.h"
#include "services/general/BaseTimer.h"
#include "services/general/SceneLoader.h"
#include "services/privacy/NativePopup.h"
#include "services/save/ServiceRecords.h"

namespace lk {

GDPRManager& GDPRManager::State(GameContext& ctx) {
    return ctx.Statics<GDPRManager>();
}

void GDPRManager::Initialize(GameContext& ctx) {
    auto& g = State(ctx);
    if (g.initialized) return;
    g.initialized = true;
    // No screen of the game asks for consent itself, so the dialog does.
    g.UseNativeConsentDialogue = true;
    g.HasGivenConsent = ctx.prefs && ctx.prefs->GetInt(kConsentKey, 0) == 1;
    // The framework's consent record carries the answer too: it saves what is live, and a
    // restored acceptance counts. A restored "no" withdraws nothing; only the player does that.
    auto& link = GDPRSaveLink::Of(ctx);
    link.read = [&ctx] { return State(ctx).HasGivenConsent; };
    link.apply = [&ctx](bool accepted) {
        if (accepted) UpdateConsentState(ctx, true);
    };
    if (link.hasGivenConsent) g.HasGivenConsent = true;
    SceneLoader::State(ctx).LoadedFirstValidSceneAction.Subscribe([&ctx] {
        if (!State(ctx).UseNativeConsentDialogue) return;
        SetTimer::StartTimer(
            ctx, kDialogDelay,
            [&ctx] {
                if (!State(ctx).HasGivenConsent) ShowConsentDialog(ctx);
            },
            "ConsentDelay", true, true);
    });
}

void GDPRManager::ShowConsentDialog(GameContext& ctx) {
    ++State(ctx).dialogsShown;
    // There is no way on without accepting: reading the terms brings the dialog back.
    NativePopup::OpenDialog(
        ctx, "Welcome", "Before starting please accept our terms of service", "Accept", "View Terms",
        [&ctx] { UpdateConsentState(ctx, true); },
        [&ctx] {
            ViewTerms(ctx);
            ShowConsentDialog(ctx);
        });
}

void GDPRManager::UpdateConsentState(GameContext& ctx, bool value) {
    auto& g = State(ctx);
    if (value == g.HasGivenConsent) return;
    g.HasGivenConsent = value;
    if (ctx.prefs) {
        ctx.prefs->SetInt(kConsentKey, value ? 1 : 0);
        // Kept at once: a player who accepted is never asked again because the game was killed.
        ctx.prefs->Save();
    }
    g.ConsentStateChangeAction.Raise(value);
}

void GDPRManager::ViewTerms(GameContext& ctx) {
    if (ctx.device)
        ctx.device->OpenURL(kPrivacyPage);
    else
        ctx.log.Warning("No browser to open the privacy page " + std::string(kPrivacyPage));
}

}  // namespace lk
