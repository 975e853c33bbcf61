#include "game/art/GameIcons.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // No display, no sound card: the SDL paths of the tests run on the dummy drivers.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The game's icons, as the game registers them at start-up: screens built alone draw them too.
    lk::RegisterGameIcons();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
