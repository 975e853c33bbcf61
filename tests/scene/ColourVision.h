#pragma once
#include "engine/core/Math.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace lk {

// How a colour looks to a player with one of the three common colour-vision deficiencies, at
// full strength: a 3 x 3 matrix on linear RGB (the published values of Machado, Oliveira and
// Fernandes, 2009). Used on screenshots and on the palette to see that what a colour means is
// still told apart.
enum class Deficiency { Protanopia, Deuteranopia, Tritanopia };

inline const char* DeficiencyName(Deficiency d) {
    switch (d) {
        case Deficiency::Protanopia:
            return "protanopia";
        case Deficiency::Deuteranopia:
            return "deuteranopia";
        default:
            return "tritanopia";
    }
}

inline const std::array<float, 9>& DeficiencyMatrix(Deficiency d) {
    static const std::array<float, 9> protan = {0.152286f, 1.052583f,  -0.204868f, 0.114503f, 0.786281f,
                                                0.099216f, -0.003882f, -0.048116f, 1.051998f};
    static const std::array<float, 9> deutan = {0.367322f, 0.860646f,  -0.227968f, 0.280085f, 0.672501f,
                                                0.047413f, -0.011820f, 0.042940f,  0.968881f};
    static const std::array<float, 9> tritan = {1.255528f, -0.076749f, -0.178779f, -0.078411f, 0.930809f,
                                                0.147602f, 0.004733f,  0.691367f,  0.303900f};
    return d == Deficiency::Protanopia ? protan : d == Deficiency::Deuteranopia ? deutan : tritan;
}

inline float ToLinear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
inline float ToSrgb(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
}

inline Color Simulate(Color c, Deficiency d) {
    const auto& m = DeficiencyMatrix(d);
    const float r = ToLinear(c.r), g = ToLinear(c.g), b = ToLinear(c.b);
    return {ToSrgb(m[0] * r + m[1] * g + m[2] * b), ToSrgb(m[3] * r + m[4] * g + m[5] * b),
            ToSrgb(m[6] * r + m[7] * g + m[8] * b), c.a};
}

// CIE76 difference in L*a*b*: about 2.3 is just noticeable, above 10 is plainly another colour.
inline float DeltaE(Color x, Color y) {
    auto lab = [](Color c) {
        const float r = ToLinear(c.r), g = ToLinear(c.g), b = ToLinear(c.b);
        float X = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
        float Y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
        float Z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
        auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; };
        return std::array<float, 3>{116 * f(Y) - 16, 500 * (f(X) - f(Y)), 200 * (f(Y) - f(Z))};
    };
    const auto a = lab(x), b = lab(y);
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

// The whole surface as the deficiency sees it, written beside the shot as "<name>-<deficiency>.png".
inline SDL_Surface* SimulateSurface(SDL_Surface* shot, Deficiency d) {
    SDL_Surface* out = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
    for (int y = 0; y < out->h; ++y) {
        uint8_t* row = static_cast<uint8_t*>(out->pixels) + y * out->pitch;
        for (int x = 0; x < out->w; ++x) {
            uint8_t* p = row + x * 4;
            const Color c = Simulate({p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1}, d);
            p[0] = static_cast<uint8_t>(std::lround(c.r * 255));
            p[1] = static_cast<uint8_t>(std::lround(c.g * 255));
            p[2] = static_cast<uint8_t>(std::lround(c.b * 255));
        }
    }
    return out;
}

}  // namespace lk
