#pragma once
#include "engine/core/Event.h"
#include "engine/scene/SceneManager.h"

#include <functional>
#include <memory>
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
    // Draws and shows one frame at once; set where there is a screen. A load that builds its scene
    // in one go shows the loading screen through it first, so the player never faces a frozen picture.
    std::function<void()> showFrameNow;
    int loadingScreenShows = 0;  // times the loading screen went up
};

struct LoadSceneParameters {
    LoadSceneMode loadSceneMode = LoadSceneMode::Single;
};

// The progress of a scene loading in the background: done on the frame after it was asked for.
struct SceneLoadOperation {
    bool isDone = false;
    bool succeeded = false;  // false when no scene of that name or index exists
    float progress = 0;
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
    static bool LoadScene(GameContext& ctx, const std::string& name, LoadSceneParameters parameters);
    static bool LoadScene(GameContext& ctx, int buildIndex, LoadSceneParameters parameters);
    // The listeners hear of the load at once; the scene is built on the next frame.
    static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(GameContext& ctx, const std::string& name,
                                                              LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(GameContext& ctx, int buildIndex,
                                                              LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(GameContext& ctx, const std::string& name,
                                                              LoadSceneParameters parameters);
    static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(GameContext& ctx, int buildIndex,
                                                              LoadSceneParameters parameters);

  private:
    static void OnActiveSceneChanged(GameContext& ctx);
};

}  // namespace lk
