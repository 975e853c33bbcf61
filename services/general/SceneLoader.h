#pragma once
#include "engine/core/Event.h"
#include "engine/scene/SceneManager.h"

#include <string>
#include <vector>

namespace lk {

class GameContext;
class Component;

// The framework's scene loader: tells listeners when the first real scene is active, when any
// scene has loaded (with its components) and when a load is about to begin.
struct SceneLoaderState {
    bool initialized = false;
    bool PermissionToLoadSceneGiven = true;
    bool ThrowUnauthorizedSceneLoadErrors = false;
    bool HasLoadedValidScene = false;
    bool insideAuthoringTool = false;
    Event<> BeforeSceneLoadAction;
    Event<> LoadedFirstValidSceneAction;
    Event<const std::vector<Component*>&> LoadedSceneAction;
    std::vector<Component*> CurrentSceneComponents;
    EventToken sceneChange;
};

class SceneLoader {
  public:
    static SceneLoaderState& State(GameContext& ctx);
    static void Initialize(GameContext& ctx);
    static void EnableUnauthorizedSceneLoadErrors(GameContext& ctx);
    static void OnBeforeSceneLoad(GameContext& ctx);
    static bool LoadScene(GameContext& ctx, const std::string& name,
                          LoadSceneMode mode = LoadSceneMode::Single);
    static bool LoadScene(GameContext& ctx, int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);

  private:
    static void OnActiveSceneChanged(GameContext& ctx);
};

}  // namespace lk
