#pragma once
#include "engine/anim/Ease.h"
#include "engine/core/Math.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace lk {

// What a layer of a backdrop shows; each tiles across the strip so it can scroll forever.
enum class BackdropShape {
    Hills,      // soft rolling ground
    Ridge,      // jagged mountains, with snow on the peaks when `accent` is set
    Pines,      // a row of pines on a low bank
    DeadTrees,  // bare, crooked trees over a bank (swamps)
    Reeds,      // tufts of reeds and grass along the ground edge
    Ruins,      // broken columns and arches
    Crags,      // sharp rock spires, their cracks lit by `accent` (lava)
    Rocks,      // scattered boulders and stones at the ground edge
    Groves,     // round-crowned broadleaf trees
};

// What drifts in the air in front of the backdrop.
enum class BackdropWeather { None, Fireflies, Snow, Embers, Spores, Motes, Leaves };

struct BackdropLayer {
    BackdropShape shape = BackdropShape::Hills;
    Color color, colorBottom;  // top and foot of the silhouette
    Color accent{0, 0, 0, 0};  // caps, lit cracks, moss: none when transparent
    float base = 0.6f;         // share of the strip's height where the layer's foot stands
    float height = 120;        // tallest feature, canvas pixels
    int count = 8;             // features (or bumps) across one width
    uint32_t seed = 1;
};

// One painted battle backdrop.
struct BackdropLook {
    std::string name;
    Color skyTop, skyBottom;
    Color glow{0, 0, 0, 0};   // the sun or moon; none when transparent
    Vec2 glowAt{0.8f, 0.3f};  // share of width and height
    float glowSize = 60;
    int stars = 0;
    Color haze{0, 0, 0, 0};  // mist over the far layers
    Color ground, groundBottom;
    Color groundAccent{0, 0, 0, 0};     // puddles, sheen or lava pools on the ground; none when transparent
    float groundLine = 0.6f;            // share of the height where the ground the hunters stand on begins
    std::vector<BackdropLayer> layers;  // nearest first, as they scroll
    BackdropWeather weather = BackdropWeather::None;
    Color weatherColor{1, 1, 1, 1};
};

// backgrounds.json: the backdrops in the order the zones use them, and how they move.
struct BackgroundContent {
    std::vector<BackdropLook> backgrounds;
    float transitionSpeed = 1;  // changes per second
    Ease transitionCurve = Ease::InOutCubic;
    float scrollSpeed = 0.01f;  // widths per second of the nearest layer
    float diff = 0.875f;        // each farther layer moves this much slower
};

bool ReadBackgroundContent(const nlohmann::json& root, BackgroundContent& out, std::string& error);
bool LoadBackgroundContent(const std::string& contentDir, BackgroundContent& out, std::string& error);

// "#rrggbb" or "#rrggbbaa".
bool ParseBackdropColor(const std::string& text, Color& out);

}  // namespace lk
