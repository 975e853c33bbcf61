/*
 * Small value types for geometry and color, with the scalar helpers that go with them. Rect tests
 * Vec2 points and Affine maps them between coordinate spaces. Interpolation factors are used as
 * given, so a caller that needs them in [0, 1] applies Clamp01 first.
 */
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lk {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
    // A length of 1e-6 or less gives the zero vector instead of dividing by almost nothing, so the
    // result is not always of unit length.
    Vec2 Normalized() const {
        float l = Length();
        return l > 1e-6f ? Vec2{x / l, y / l} : Vec2{};
    }
    static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
    static constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr bool operator==(const Vec3&) const = default;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    // Takes 0xRRGGBB and ignores higher bits. 0xf5c542 gives 245/255, 197/255 and 66/255, about
    // 0.96, 0.77 and 0.26.
    static constexpr Color RGB(uint32_t hex, float alpha = 1.0f) {
        return {((hex >> 16) & 0xff) / 255.0f, ((hex >> 8) & 0xff) / 255.0f, (hex & 0xff) / 255.0f, alpha};
    }
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    static constexpr Color Lerp(Color p, Color q, float t) {
        return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
    }
    // Lighter or darker by a factor in [-1, 1].
    constexpr Color Shade(float f) const {
        // Moves toward white: a channel of 0.2 with f = 0.5 becomes 0.6, while f = -0.5 takes the
        // line below and gives 0.1.
        if (f >= 0) return {r + (1 - r) * f, g + (1 - g) * f, b + (1 - b) * f, a};
        return {r * (1 + f), g * (1 + f), b * (1 + f), a};
    }
};

namespace colors {
inline constexpr Color White{1, 1, 1, 1};
inline constexpr Color Black{0, 0, 0, 1};
inline constexpr Color Clear{0, 0, 0, 0};
inline constexpr Color Gold = Color::RGB(0xf5c542);
inline constexpr Color Gem = Color::RGB(0x4fd1ff);
}  // namespace colors

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;  // top-left corner and size
    // The edges count as inside, so two touching rectangles both contain a point on their shared
    // edge.
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    Vec2 Center() const { return {x + w / 2, y + h / 2}; }
};

// A 2D affine transform: [a c tx; b d ty].
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    // Scales first, then rotates, then translates. With 90 degrees and scale (2, 1), the point (1,
    // 0) lands at (0, 2) plus t.
    static Affine TRS(Vec2 t, float rotationDeg, Vec2 s) {
        float r = rotationDeg * 3.14159265358979f / 180.0f;
        float cs = std::cos(r), sn = std::sin(r);
        return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
    }
    // The right operand is applied first: (p * q).Apply(v) equals p.Apply(q.Apply(v)), up to
    // rounding.
    Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Affine Inverse() const {
        float det = a * d - b * c;
        // A transform that flattens the plane has no inverse; the identity comes back instead.
        if (std::fabs(det) < 1e-12f) return {};
        float id = 1.0f / det;
        Affine r{d * id, -b * id, -c * id, a * id, 0, 0};
        // The translation is undone through the inverted matrix: scale 2 with tx = 10 gives a =
        // 0.5 and tx = -5, which takes 16 back to 3.
        r.tx = -(r.a * tx + r.c * ty);
        r.ty = -(r.b * tx + r.d * ty);
        return r;
    }
    // Lengths of the transformed axes, so a mirrored axis still reports a positive scale.
    Vec2 Scale() const { return {std::sqrt(a * a + b * b), std::sqrt(c * c + d * d)}; }
    float RotationDeg() const { return std::atan2(b, a) * 180.0f / 3.14159265358979f; }
};

inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
// Not clamped: v outside the range gives a result outside [0, 1]. An empty range gives 0 rather
// than a division by zero.
inline float InverseLerp(float a, float b, float v) {
    return a == b ? 0.0f : (v - a) / (b - a);
}
inline float MoveTowards(float cur, float target, float maxDelta) {
    if (std::fabs(target - cur) <= maxDelta) return target;
    return cur + (target > cur ? maxDelta : -maxDelta);
}
inline bool Approximately(float a, float b) {
    return std::fabs(a - b) < 1e-5f * std::max(1.0f, std::max(std::fabs(a), std::fabs(b)));
}

}  // namespace lk
