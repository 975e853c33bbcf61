#include "services/general/SceneLoader.h"

#include "engine/scene/GameContext.h"

namespace lk {

SceneLoaderState& SceneLoader::State(GameContext& ctx) {
    return ctx.Statics<SceneLoaderState>();
}

void SceneLoader::Initialize(GameContext& ctx) {
    auto& s = State(ctx);
    if (s.initialized) return;
    s.initialized = true;
    s.PermissionToLoadSceneGiven = true;
    GameContext* c = &ctx;
    s.sceneChange = ctx.onActiveSceneChanged.Subscribe([c] { OnActiveSceneChanged(*c); });
}

void SceneLoader::EnableUnauthorizedSceneLoadErrors(GameContext& ctx) {
    State(ctx).ThrowUnauthorizedSceneLoadErrors = true;
}

void SceneLoader::OnBeforeSceneLoad(GameContext& ctx) {
    auto& s = State(ctx);
    s.PermissionToLoadSceneGiven = true;
    s.BeforeSceneLoadAction.Raise();
}

bool SceneLoader::LoadScene(GameContext& ctx, const std::string& name, LoadSceneMode mode) {
    OnBeforeSceneLoad(ctx);
    return SceneManager::Load(ctx, name, mode);
}

bool SceneLoader::LoadScene(GameContext& ctx, int buildIndex, LoadSceneMode mode) {
    OnBeforeSceneLoad(ctx);
    return SceneManager::Load(ctx, buildIndex, mode);
}

void SceneLoader::OnActiveSceneChanged(GameContext& ctx) {
    auto& s = State(ctx);
    if (ctx.GetScene().name.empty() && !s.insideAuthoringTool) return;
    if (!s.HasLoadedValidScene) {
        s.HasLoadedValidScene = true;
        s.LoadedFirstValidSceneAction.Raise();
    }
    if (s.BeforeSceneLoadAction.HasListeners() && s.ThrowUnauthorizedSceneLoadErrors &&
        !s.PermissionToLoadSceneGiven) {
        ctx.log.Error(
            "A scene load was detected that was not started through the SceneLoader. Some components rely on "
            "its notifications; load scenes with SceneLoader.LoadScene.");
        return;
    }
    s.PermissionToLoadSceneGiven = false;
    s.CurrentSceneComponents.clear();
    ctx.GetScene().Walk([&](Node& n) {
        for (auto& c : n.Components())
            if (c) s.CurrentSceneComponents.push_back(c.get());
    });
    s.LoadedSceneAction.Raise(s.CurrentSceneComponents);
}

}  // namespace lk
