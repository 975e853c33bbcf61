/*
 * Routes scene loads through one place so that listeners hear of them before and after. The load
 * functions first call OnBeforeSceneLoad, which grants permission, and then run
 * SceneManager::Load, either within the call or later from a zero-length timer. When the active
 * scene changes, OnActiveSceneChanged uses up that permission, gathers the scene's components and
 * hands them to LoadedSceneAction.
 */
#include "services/general/SceneLoader.h"

#include "engine/scene/GameContext.h"
#include "services/general/BaseTimer.h"
#include "services/general/UiController.h"

namespace lk {

SceneLoaderState& SceneLoader::State(GameContext& ctx) {
    return ctx.Statics<SceneLoaderState>();
}

void SceneLoader::Initialize(GameContext& ctx) {
    auto& s = State(ctx);
    if (s.initialized) return;
    s.initialized = true;
    // Permission is given in advance, so the first named scene passes the check even if it was not
    // loaded through this class.
    s.PermissionToLoadSceneGiven = true;
    GameContext* c = &ctx;
    s.sceneChange = ctx.onActiveSceneChanged.Subscribe([c] { OnActiveSceneChanged(*c); });
}

void SceneLoader::EnableUnauthorizedSceneLoadErrors(GameContext& ctx) {
    State(ctx).ThrowUnauthorizedSceneLoadErrors = true;
}

void SceneLoader::OnBeforeSceneLoad(GameContext& ctx) {
    auto& s = State(ctx);
    // Granted before the load starts, because the scene change that checks it follows from that
    // load.
    s.PermissionToLoadSceneGiven = true;
    s.BeforeSceneLoadAction.Raise();
}

namespace {
void ShowLoading(GameContext& ctx, bool show) {
    // Counts requests to show the screen; hiding it leaves the count alone.
    if (show) ++SceneLoader::State(ctx).loadingScreenShows;
    LoadingScreenController::Display(ctx, show);
}

// The loading screen covers a load that runs within this call: drawn once before it, taken
// down after it.
bool LoadNow(GameContext& ctx, const std::function<bool()>& load) {
    auto& s = SceneLoader::State(ctx);
    // Without a callback to draw a frame in the middle of the call, the screen could not appear,
    // so the load runs without it.
    if (!s.showFrameNow) return load();
    ShowLoading(ctx, true);
    s.showFrameNow();
    // The result is held until the screen is down, so a failed load takes it down too.
    const bool ok = load();
    ShowLoading(ctx, false);
    return ok;
}
}  // namespace

bool SceneLoader::LoadScene(GameContext& ctx, const std::string& name, LoadSceneMode mode) {
    OnBeforeSceneLoad(ctx);
    return LoadNow(ctx, [&] { return SceneManager::Load(ctx, name, mode); });
}

bool SceneLoader::LoadScene(GameContext& ctx, int buildIndex, LoadSceneMode mode) {
    OnBeforeSceneLoad(ctx);
    return LoadNow(ctx, [&] { return SceneManager::Load(ctx, buildIndex, mode); });
}

bool SceneLoader::LoadScene(GameContext& ctx, const std::string& name, LoadSceneParameters parameters) {
    // Of the parameters, only the load mode is used.
    return LoadScene(ctx, name, parameters.loadSceneMode);
}

bool SceneLoader::LoadScene(GameContext& ctx, int buildIndex, LoadSceneParameters parameters) {
    return LoadScene(ctx, buildIndex, parameters.loadSceneMode);
}

namespace {
// Runs the load from the frame loop, on an object that outlives the scene it replaces. The
// loading screen is up from the request (drawn with this frame) until the new scene stands.
std::shared_ptr<SceneLoadOperation> LoadLater(GameContext& ctx, std::function<bool()> load) {
    // Shared between the caller and the timer's callback, so either may let go of it first.
    auto op = std::make_shared<SceneLoadOperation>();
    GameContext* c = &ctx;
    SetTimer::StartTimer(
        ctx, 0,
        [op, c, load = std::move(load)] {
            // isDone is set last and also after a failed load; succeeded tells the two apart.
            op->succeeded = load();
            ShowLoading(*c, false);
            op->progress = 1;
            op->isDone = true;
        },
        "SceneLoadAsync", true, true);
    // StartTimer never completes within its own call, so this show comes before the hide in the
    // callback.
    ShowLoading(ctx, true);
    return op;
}
}  // namespace

std::shared_ptr<SceneLoadOperation> SceneLoader::LoadSceneAsync(GameContext& ctx, const std::string& name,
                                                                LoadSceneMode mode) {
    OnBeforeSceneLoad(ctx);
    GameContext* c = &ctx;
    // The name is captured by value because the load runs after this call has returned.
    return LoadLater(ctx, [c, name, mode] { return SceneManager::Load(*c, name, mode); });
}

std::shared_ptr<SceneLoadOperation> SceneLoader::LoadSceneAsync(GameContext& ctx, int buildIndex,
                                                                LoadSceneMode mode) {
    OnBeforeSceneLoad(ctx);
    GameContext* c = &ctx;
    return LoadLater(ctx, [c, buildIndex, mode] { return SceneManager::Load(*c, buildIndex, mode); });
}

std::shared_ptr<SceneLoadOperation> SceneLoader::LoadSceneAsync(GameContext& ctx, const std::string& name,
                                                                LoadSceneParameters parameters) {
    return LoadSceneAsync(ctx, name, parameters.loadSceneMode);
}

std::shared_ptr<SceneLoadOperation> SceneLoader::LoadSceneAsync(GameContext& ctx, int buildIndex,
                                                                LoadSceneParameters parameters) {
    return LoadSceneAsync(ctx, buildIndex, parameters.loadSceneMode);
}

void SceneLoader::OnActiveSceneChanged(GameContext& ctx) {
    auto& s = State(ctx);
    // A nameless scene leaves the permission unspent, so it still counts for the named scene that
    // follows.
    if (ctx.GetScene().name.empty() && !s.insideAuthoringTool) return;
    // Raised for the first valid scene only, ahead of the permission check and of
    // LoadedSceneAction.
    if (!s.HasLoadedValidScene) {
        s.HasLoadedValidScene = true;
        s.LoadedFirstValidSceneAction.Raise();
    }
    // The error needs all three: someone listening for loads, the check switched on, and no
    // permission. It also ends the call, so LoadedSceneAction is not raised for that scene.
    if (s.BeforeSceneLoadAction.HasListeners() && s.ThrowUnauthorizedSceneLoadErrors &&
        !s.PermissionToLoadSceneGiven) {
        ctx.log.Error(
            "A scene load was detected that was not started through the SceneLoader. Some components rely on "
            "its notifications; load scenes with SceneLoader.LoadScene.");
        return;
    }
    // Permission covers one change; the next needs another OnBeforeSceneLoad.
    s.PermissionToLoadSceneGiven = false;
    // The list holds plain pointers that the scene's nodes own, and it is rebuilt on each accepted
    // change. Empty component slots are left out.
    s.CurrentSceneComponents.clear();
    ctx.GetScene().Walk([&](Node& n) {
        for (auto& c : n.Components())
            if (c) s.CurrentSceneComponents.push_back(c.get());
    });
    s.LoadedSceneAction.Raise(s.CurrentSceneComponents);
}

}  // namespace lk
