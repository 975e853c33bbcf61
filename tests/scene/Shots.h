#pragma once
#include "engine/core/Math.h"
#include "engine/scene/GameContext.h"
#include "engine/sdl/SdlBackend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace lk {

// Draws the scene offscreen at width x height (540 x 960 by default) into the shots folder
// (LAIRKEEP_SHOT_DIR keeps them). The picture is written beside its place and moved in whole, so a
// second test run on the same machine writing the same shot never leaves half a file for a reader.
inline std::string SceneShot(GameContext& ctx, const std::string& name, int width = 540, int height = 960) {
    const char* keep = std::getenv("LAIRKEEP_SHOT_DIR");
    std::filesystem::path dir = keep ? keep : std::filesystem::temp_directory_path() / "lairkeep-shots";
    std::filesystem::create_directories(dir);
    const std::filesystem::path path = dir / (name + ".png");
    const std::filesystem::path beside = dir / (name + "." + std::to_string(::getpid()) + ".part.png");
    EXPECT_TRUE(SdlBackend::RenderToPng(ctx, beside.string(), width, height)) << beside;
    std::error_code ec;
    std::filesystem::rename(beside, path, ec);
    EXPECT_FALSE(ec) << path << ": " << ec.message();
    return path.string();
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
