#include "presentation/UIParticles.h"

#include <gtest/gtest.h>

namespace lk {
namespace {

// The effect camera's units: -5 to 5 down the window, and across it as far as its shape allows,
// so that a unit is as long across as down.
TEST(UIParticles, WindowPixelsToEffectUnitsAndBack) {
    struct Case {
        Vec2 window, pixel, effect;
    };
    const float c = (1 - 1080.0f / 1920.0f) / 2;  // 0.21875: where the left edge lands
    const Case cases[] = {
        {{1080, 1920}, {540, 960}, {0, 0}},
        {{1080, 1920}, {0, 960}, {-5 + 10 * c, 0}},  // lerp(-5, 5, 0.21875) = -2.8125
        {{1080, 1920}, {1080, 0}, {5 - 10 * c, -5}},
        {{1080, 1920}, {540, 1920}, {0, 5}},
        {{1600, 900}, {800, 450}, {0, 0}},
        {{1600, 900}, {0, 900}, {-5 * 1600.0f / 900, 5}},  // a wide window reaches past -5 across
        {{900, 900}, {0, 0}, {-5, -5}},
    };
    for (const Case& k : cases) {
        const Vec2 e = UIParticles::EffectPosition(k.pixel, k.window);
        EXPECT_NEAR(e.x, k.effect.x, 1e-4) << k.window.x << "x" << k.window.y << " at " << k.pixel.x;
        EXPECT_NEAR(e.y, k.effect.y, 1e-4) << k.window.x << "x" << k.window.y << " at " << k.pixel.y;
        const Vec2 back = UIParticles::PixelPosition(e, k.window);
        EXPECT_NEAR(back.x, k.pixel.x, 1e-2);
        EXPECT_NEAR(back.y, k.pixel.y, 1e-2);
    }
    EXPECT_NEAR(-5 + 10 * c, -2.8125f, 1e-6);
    // A window with no size yet places everything in the middle rather than dividing by zero.
    EXPECT_FLOAT_EQ(UIParticles::EffectPosition({10, 10}, {0, 0}).x, 0);
}

}  // namespace
}  // namespace lk
