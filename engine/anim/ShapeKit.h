#pragma once
#include "engine/core/Math.h"

#include <vector>

namespace lk::shape {

// Outline helpers shared by the generated figures (monsters and hunters). Degrees run
// clockwise from +x on the y-down canvas.
float Rad(float deg);
Vec2 Polar(float deg, float r);
Vec2 Bezier2(Vec2 a, Vec2 b, Vec2 c, float t);
// n + 1 points along a quadratic curve, both ends included.
std::vector<Vec2> SampleBezier2(Vec2 a, Vec2 b, Vec2 c, int n);
// A closed Catmull-Rom curve through the control points, perSegment points between each pair.
std::vector<Vec2> ClosedSpline(const std::vector<Vec2>& c, int perSegment);
// A band of varying width along a path: one side out, the other back. The ends are cut square
// unless a width there is 0 (a point).
std::vector<Vec2> Tube(const std::vector<Vec2>& path, float w0, float w1);

}  // namespace lk::shape
