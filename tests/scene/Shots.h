#pragma once
#include "engine/core/Math.h"
#include "engine/scene/GameContext.h"
#include "engine/sdl/SdlBackend.h"

#include <SDL.h>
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

// The colour at a canvas point of such a half-size shot.
inline SDL_Color ShotPixel(SDL_Surface* shot, Vec2 canvas) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
    const int x = static_cast<int>(canvas.x / 2), y = static_cast<int>(canvas.y / 2);
    const uint8_t* p = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
    const SDL_Color c{p[0], p[1], p[2], p[3]};
    SDL_FreeSurface(rgba);
    return c;
}

}  // namespace lk
