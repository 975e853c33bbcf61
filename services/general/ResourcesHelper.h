#pragma once
#include <nlohmann/json.hpp>

#include <string>

namespace lk {

class GameContext;

// Where the framework keeps its settings and on-demand screens: content/Vorn/<class name>.json.
struct ResourcesRoot {
    std::string contentDir = LAIRKEEP_CONTENT_DIR;
};

struct VornResourcesHelper {
    static constexpr const char* VornRelativeResourcesLocation = "Vorn/";
    static void SetContentDir(GameContext& ctx, const std::string& dir);
    // The parsed settings of `className`, or false when there are none; a file that is there but
    // does not read is logged as an error and also gives false.
    static bool LoadObject(GameContext& ctx, const std::string& className, nlohmann::json& out);
    // T names its file with a static ClassName and reads itself with a static Read(json, T&, error).
    template <class T>
    static bool LoadObject(GameContext& ctx, T& out);
    // A screen template: the same file, read as the description of the screen to build.
    static bool LoadTemplate(GameContext& ctx, const std::string& className, nlohmann::json& out) {
        return LoadObject(ctx, className, out);
    }
};

}  // namespace lk

#include "engine/scene/GameContext.h"

namespace lk {
template <class T>
bool VornResourcesHelper::LoadObject(GameContext& ctx, T& out) {
    nlohmann::json j;
    if (!LoadObject(ctx, T::ClassName, j)) return false;
    std::string error;
    if (!T::Read(j, out, error)) {
        ctx.log.Error(std::string(VornRelativeResourcesLocation) + T::ClassName + ".json: " + error);
        return false;
    }
    return true;
}
}  // namespace lk
