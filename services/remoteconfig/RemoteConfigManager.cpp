/*
 * Connects the remote source to the components that take its values. Once a first valid scene has
 * loaded, accepting the terms starts the source; each arrival of values then stores the A/B test
 * info and raises an event, whose subscribers push values to the components and empty the
 * dictionary's cache. The component list is rebuilt at scene loads and before each push.
 */
#include "services/remoteconfig/RemoteConfigManager.h"

#include "engine/platform/Prefs.h"
#include "engine/scene/GameContext.h"
#include "services/general/SceneLoader.h"
#include "services/privacy/PrivacyManager.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace lk {

RemoteConfigManager& RemoteConfigManager::Of(GameContext& ctx) {
    return ctx.Statics<RemoteConfigManager>();
}

namespace {

void OnDataUpdated(GameContext& ctx) {
    RemoteConfigPlatform* p = RemoteConfigManager::Platform(ctx);
    if (!p) return;
    // Info and its stored copy are set before the event is raised, so subscribers find the new
    // test and variant.
    p->Info = p->GetABTestInfo();
    if (ctx.prefs) {
        nlohmann::json info{{"testId", p->Info.testId}, {"variantId", p->Info.variantId}};
        ctx.prefs->SetString(RemoteConfigPlatform::SerializedPlayerInfoSaveKey, info.dump());
    }
    p->RemoteConfigDataUpdatedAction.Raise();
}

// Fetching follows the terms: on when accepted, off when withdrawn.
void FollowTerms(GameContext& ctx) {
    RemoteConfigPlatform* p = RemoteConfigManager::Platform(ctx);
    if (!p) return;
    const bool accepted = PrivacyManager::HasPlayerAcceptedTerms(ctx);
    // Comparing with Started keeps a repeated acceptance from starting the source twice.
    if (accepted && !p->Started()) {
        p->OnInitialize([&ctx] { OnDataUpdated(ctx); });
    } else if (!accepted && p->Started()) {
        p->Stop();
    }
}

}  // namespace

void RemoteConfigManager::Initialize(GameContext& ctx, std::unique_ptr<RemoteConfigPlatform> platform) {
    auto& m = Of(ctx);
    if (m.initialized) return;
    // Set before the platform is checked, so a call without one also uses up the single
    // initialisation.
    m.initialized = true;
    if (!platform) {
        ctx.log.Error("No implementations of RemoteConfigPlatform found in assembly");
        return;
    }
    m.RemoteConfigPlatform_ = std::move(platform);
    m.RemoteConfigComponents = m.codeComponents;
    m.RemoteConfigPlatform_->RemoteConfigDataUpdatedAction.Subscribe([&ctx] { UpdatePass(ctx); });
    m.RemoteConfigPlatform_->RemoteConfigDataUpdatedAction.Subscribe(
        [&ctx] { RemoteConfigDictionary::Initialise(ctx); });
    auto& loader = SceneLoader::State(ctx);
    // Following the terms can raise the update event at once, since a source such as
    // RemoteConfigFile calls back inside OnInitialize.
    loader.LoadedFirstValidSceneAction.Subscribe([&ctx] {
        RefreshSceneComponents(ctx);
        FollowTerms(ctx);
        PrivacyManager::State(ctx).TermsAcceptedStateUpdatedAction.Subscribe([&ctx] { FollowTerms(ctx); });
    });
    loader.LoadedSceneAction.Subscribe([&ctx](const std::vector<Component*>&) {
        RefreshSceneComponents(ctx);
        for (auto* c : Of(ctx).RemoteConfigComponents) c->OnSceneChange();
    });
    // The source is looked at on the main thread, in real time.
    ctx.onTimers.Subscribe([&ctx](float, float unscaled) {
        if (auto* p = Platform(ctx)) p->Poll(unscaled);
    });
}

void RemoteConfigManager::AddCodeComponent(GameContext& ctx, IRemoteConfigComponent* c) {
    auto& m = Of(ctx);
    m.codeComponents.push_back(c);
    // Keeps code-side components ahead of the scene's: with two already registered, codeComponents
    // now holds three and the new one goes in at index 2.
    m.RemoteConfigComponents.insert(m.RemoteConfigComponents.begin() + (m.codeComponents.size() - 1), c);
}

void RemoteConfigManager::RefreshSceneComponents(GameContext& ctx) {
    auto& m = Of(ctx);
    m.RemoteConfigComponents = m.codeComponents;
    for (auto* c : ObjectFinder::FindAll<IRemoteConfigComponent>(ctx, true))
        m.RemoteConfigComponents.push_back(c);
}

namespace {
// T is the kind held by the default, and the source is asked directly, past the dictionary's
// cache. With an int default of 5, the text "7" gives SetValue(7, true), while "2.5" is not a
// whole number and gives SetValue(5, false).
template <class T>
void Push(GameContext& ctx, IRemoteConfigComponent* c, const T& def) {
    T v = def;
    const bool obtained = RemoteConfigManager::TryGetRemoteValue<T>(ctx, c->Key(), v);
    c->SetValue(obtained ? RemoteValue(v) : RemoteValue(def), obtained);
}
}  // namespace

void RemoteConfigManager::UpdatePass(GameContext& ctx) {
    RefreshSceneComponents(ctx);                       // objects come and go between loads
    auto components = Of(ctx).RemoteConfigComponents;  // a component may load a scene
    for (auto* c : components) {
        ctx.log.Info("Remote value for " + c->Key());
        const RemoteValue def = c->GetDefaultValue();
        std::visit([&](const auto& d) { Push(ctx, c, d); }, def);
    }
}

}  // namespace lk
