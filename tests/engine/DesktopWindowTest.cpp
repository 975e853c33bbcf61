#include "engine/scene/GameContext.h"
#include "engine/sdl/DesktopDevice.h"
#include "engine/sdl/SdlBackend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace lk {
namespace {

// A real window on a real display: run with LAIRKEEP_REAL_WINDOW=1 SDL_VIDEODRIVER=x11
// ASAN_OPTIONS=detect_leaks=0 under xvfb-run -s "-screen 0 1920x1080x24", filter DesktopWindow*
// (the X libraries keep a little memory for good). Skipped otherwise: the dummy driver has no
// window system to go fullscreen on.
class DesktopWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("LAIRKEEP_REAL_WINDOW")) GTEST_SKIP() << "needs a display";
        dir = std::filesystem::temp_directory_path() / ("lairkeep-window-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        ASSERT_TRUE(backend.Init(ctx, 540, 960));
        device = std::make_unique<DesktopDevice>(dir.string(), &backend);
        Pump();
    }
    void TearDown() override {
        device.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void Pump(int frames = 30) {
        for (int i = 0; i < frames; ++i) {
            backend.PollEvents(ctx);
            backend.Draw(ctx);
            backend.Present();
            SDL_Delay(5);
        }
    }
    WindowPlacement Now() const {
        WindowPlacement p;
        SDL_GetWindowPosition(backend.Window(), &p.x, &p.y);
        SDL_GetWindowSize(backend.Window(), &p.w, &p.h);
        return p;
    }
    std::filesystem::path dir;
    GameContext ctx;
    SdlBackend backend;
    std::unique_ptr<DesktopDevice> device;
};

TEST_F(DesktopWindow, F11TwiceGivesBackTheWindowAndItsPicture) {
    const WindowPlacement before = Now();
    const ScreenInfo picture = ctx.screen;
    device->ToggleFullscreen();
    Pump();
    EXPECT_NE(Now().w, before.w) << "fullscreen takes the display";
    device->ToggleFullscreen();
    Pump();
    EXPECT_EQ(Now(), before);
    // The picture is laid out for the window again, not still for the whole display.
    EXPECT_EQ(ctx.screen.windowWidth, picture.windowWidth);
    EXPECT_EQ(ctx.screen.windowHeight, picture.windowHeight);
    EXPECT_FLOAT_EQ(ctx.screen.scale, picture.scale);
}

TEST_F(DesktopWindow, TheNextRunOpensWhereThisOneLeftOff) {
    SDL_SetWindowSize(backend.Window(), 450, 800);
    SDL_SetWindowPosition(backend.Window(), 120, 70);
    Pump();
    const WindowPlacement left = Now();
    device->ToggleFullscreen();  // quitting in fullscreen keeps the window's own place
    Pump();
    device->RememberWindowPlacement();
    device->ToggleFullscreen();
    SDL_SetWindowSize(backend.Window(), 540, 960);
    SDL_SetWindowPosition(backend.Window(), 300, 40);
    Pump();
    device->RestoreWindowPlacement();
    Pump();
    EXPECT_EQ(Now(), left);
}

}  // namespace
}  // namespace lk
