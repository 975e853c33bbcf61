#pragma once
#include <functional>
#include <map>
#include <string>

namespace lk {

class GameContext;

enum class LoadSceneMode { Single = 0, Additive = 1 };

// The engine's scene switching: scenes are builders registered by name. Loading one in
// Single mode removes every root object not kept across loads, builds the new one and
// announces the change of active scene.
class SceneManager {
  public:
    using Builder = std::function<void(GameContext&)>;
    static void Register(GameContext& ctx, const std::string& name, Builder b);
    static bool Has(GameContext& ctx, const std::string& name);
    // False when no scene of that name is registered.
    static bool Load(GameContext& ctx, const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    static bool Load(GameContext& ctx, int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    // Makes a scene active without building anything (used for nameless test scenes).
    static void Activate(GameContext& ctx, const std::string& name);
    static const std::string& ActiveName(GameContext& ctx);
};

}  // namespace lk
