#include "services/general/ResourcesHelper.h"

#include "engine/data/ContentReader.h"
#include "engine/platform/FileAside.h"

namespace lk {

void VornResourcesHelper::SetContentDir(GameContext& ctx, const std::string& dir) {
    ctx.Statics<ResourcesRoot>().contentDir = dir;
}

bool VornResourcesHelper::LoadObject(GameContext& ctx, const std::string& className, nlohmann::json& out) {
    // Only our own class names reach here, never a name read from a file: no path can be built from one.
    const std::string path =
        ctx.Statics<ResourcesRoot>().contentDir + "/" + VornRelativeResourcesLocation + className + ".json";
    if (!PathExists(path)) return false;
    std::string error;
    if (!ContentReader::LoadFile(path, out, error)) {
        ctx.log.Error(error);
        return false;
    }
    return true;
}

}  // namespace lk
