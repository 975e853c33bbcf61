/*
 * Keeps a registry of scene builders, held by the context, and switches scenes through it. Load
 * finds the builder, clears the old roots in Single mode, runs the builder, then lets Activate set
 * the name and notify listeners.
 */
#include "engine/scene/SceneManager.h"

#include "engine/scene/GameContext.h"

#include <vector>

namespace lk {

namespace {
struct Registry {
    std::map<std::string, SceneManager::Builder> builders;
    std::vector<std::string> order;  // build index
};
}  // namespace

void SceneManager::Register(GameContext& ctx, const std::string& name, Builder b) {
    auto& r = ctx.Statics<Registry>();
    // Registering a name again replaces its builder but keeps its build index: A, B, A leaves A at
    // 0 and B at 1.
    if (!r.builders.count(name)) r.order.push_back(name);
    r.builders[name] = std::move(b);
}

bool SceneManager::Has(GameContext& ctx, const std::string& name) {
    return ctx.Statics<Registry>().builders.count(name) > 0;
}

bool SceneManager::Load(GameContext& ctx, const std::string& name, LoadSceneMode mode) {
    auto& r = ctx.Statics<Registry>();
    auto it = r.builders.find(name);
    if (it == r.builders.end()) {
        ctx.log.Error("Scene '" + name + "' couldn't be loaded: it is not in the build");
        return false;
    }
    Scene& s = ctx.GetScene();
    if (mode == LoadSceneMode::Single) {
        // Collected first, because DestroyImmediate erases from the very child list this loop
        // walks.
        std::vector<Node*> doomed;
        for (auto& root : s.Root().Children())
            if (!root->persistent) doomed.push_back(root.get());
        for (Node* n : doomed) s.DestroyImmediate(n);
    }
    auto builder = it->second;  // the builder may register more scenes
    // The scene still carries the previous name while the builder runs; listeners are told only
    // once the new objects exist.
    builder(ctx);
    Activate(ctx, name);
    return true;
}

bool SceneManager::Load(GameContext& ctx, int buildIndex, LoadSceneMode mode) {
    auto& r = ctx.Statics<Registry>();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(r.order.size())) {
        ctx.log.Error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
        return false;
    }
    return Load(ctx, r.order[buildIndex], mode);
}

void SceneManager::Activate(GameContext& ctx, const std::string& name) {
    // Set before the event, so listeners asking for ActiveName get the new one.
    ctx.GetScene().name = name;
    ctx.onActiveSceneChanged.Raise();
}

const std::string& SceneManager::ActiveName(GameContext& ctx) {
    return ctx.GetScene().name;
}

}  // namespace lk
