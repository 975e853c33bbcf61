/*
 * Builds point lists for curves and outlines from plain arguments, keeping no state. Polar and the
 * curve samplers give points and paths, and Tube turns a path into a closed ring.
 */
#include "engine/anim/ShapeKit.h"

#include <algorithm>
#include <cmath>

namespace lk::shape {

namespace {
constexpr float kPi = 3.14159265358979f;
}  // namespace

float Rad(float deg) {
    return deg * kPi / 180.0f;
}

Vec2 Polar(float deg, float r) {
    return {std::cos(Rad(deg)) * r, std::sin(Rad(deg)) * r};
}

Vec2 Bezier2(Vec2 a, Vec2 b, Vec2 c, float t) {
    float u = 1 - t;
    return a * (u * u) + b * (2 * u * t) + c * (t * t);
}

std::vector<Vec2> SampleBezier2(Vec2 a, Vec2 b, Vec2 c, int n) {
    std::vector<Vec2> out;
    for (int i = 0; i <= n; ++i) out.push_back(Bezier2(a, b, c, static_cast<float>(i) / n));
    return out;
}

std::vector<Vec2> ClosedSpline(const std::vector<Vec2>& c, int perSegment) {
    std::vector<Vec2> out;
    size_t n = c.size();
    for (size_t i = 0; i < n; ++i) {
        // Indices wrap around the ring; adding n before subtracting keeps the unsigned index from
        // underflowing at i = 0.
        Vec2 p0 = c[(i + n - 1) % n], p1 = c[i], p2 = c[(i + 1) % n], p3 = c[(i + 2) % n];
        // Stops short of t = 1, which the next segment emits as its t = 0, so 4 control points at
        // 8 each give 32 points without duplicates.
        for (int k = 0; k < perSegment; ++k) {
            float t = static_cast<float>(k) / perSegment, t2 = t * t, t3 = t2 * t;
            out.push_back((p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 +
                           (p1 * 3 - p0 - p2 * 3 + p3) * t3) *
                          0.5f);
        }
    }
    return out;
}

std::vector<Vec2> Tube(const std::vector<Vec2>& path, float w0, float w1) {
    std::vector<Vec2> left, right;
    size_t n = path.size();
    for (size_t i = 0; i < n; ++i) {
        // Direction from the neighbours on both sides, or from the one there is at an end.
        Vec2 d = (path[std::min(i + 1, n - 1)] - path[i == 0 ? 0 : i - 1]).Normalized();
        Vec2 nrm{-d.y, d.x};
        float t = n > 1 ? static_cast<float>(i) / (n - 1) : 0.0f;
        float w = Lerp(w0, w1, t) * 0.5f;
        left.push_back(path[i] + nrm * w);
        right.push_back(path[i] - nrm * w);
    }
    std::vector<Vec2> out = left;
    // At a pointed end both sides meet, so one copy goes: three points tapering from 10 to 0 give
    // five corners.
    if (w1 <= 0.01f) out.pop_back();
    for (size_t i = n; i-- > 0;) {
        if (i == 0 && w0 <= 0.01f) break;
        out.push_back(right[i]);
    }
    return out;
}

}  // namespace lk::shape
