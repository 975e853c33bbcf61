#pragma once
#include "engine/scene/GameContext.h"
#include "engine/sdl/SdlBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace lk {

// Draws the scene offscreen at 540 x 960 into the shots folder (LAIRKEEP_SHOT_DIR keeps them).
inline std::string SceneShot(GameContext& ctx, const std::string& name) {
    const char* keep = std::getenv("LAIRKEEP_SHOT_DIR");
    std::filesystem::path dir = keep ? keep : std::filesystem::temp_directory_path() / "lairkeep-shots";
    std::filesystem::create_directories(dir);
    std::string path = (dir / (name + ".png")).string();
    EXPECT_TRUE(SdlBackend::RenderToPng(ctx, path, 540, 960)) << path;
    return path;
}

}  // namespace lk
