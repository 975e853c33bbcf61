#pragma once
#include "engine/scene/GameContext.h"
#include "services/general/TypeName.h"

#include <string>

namespace lk {

struct InstantiateHelper {
    // An empty object (named after T when no name is given) carrying a new T.
    template <class T>
    static T* InstantiateComponent(GameContext& ctx, bool keepAcrossScenes, const std::string& name = "") {
        Node* n = ctx.GetScene().CreateNode(name.empty() ? ShortTypeName<T>() : name);
        n->persistent = keepAcrossScenes;
        return n->AddComponent<T>();
    }
};

// The same walk as ObjectFinder, under the framework's other name.
struct SceneHelper {
    template <class T>
    static std::vector<T*> GetComponentsInScene(GameContext& ctx) {
        return ObjectFinder::FindAll<T>(ctx);
    }
    template <class T>
    static T* GetComponentInScene(GameContext& ctx) {
        return ObjectFinder::FindFirst<T>(ctx);
    }
};

}  // namespace lk
