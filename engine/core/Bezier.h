#pragma once
#include "engine/core/Math.h"

#include <deque>
#include <optional>

namespace lk {

class Node;

// Curve points live on the canvas (pixels, y down). A handle given "by angle" measures the
// angle in degrees from straight up on screen, growing clockwise: 0 is up, 90 is right.

// A point and its handle, as the flights of a burst build them.
struct TempBezier {
    Vec2 point;
    Vec2 handle;
};

// A point and a handle set by angle and distance from it.
struct BezierHolder {
    Vec2 Point;
    Vec2 Handle;
    BezierHolder() = default;
    BezierHolder(Vec2 point, Vec2 handle) : Point(point), Handle(handle) {}
    // The handle lies `distance` away from position at `angleDeg` (0 up, clockwise).
    static BezierHolder FromAngle(Vec2 position, float angleDeg, float distance);
};

// A point on the screen read from two scene objects: the marker's own position and the
// position of its handle object. Either may be missing; a missing one reads as the origin.
struct BezierPoint {
    const Node* marker = nullptr;
    const Node* handle = nullptr;
    Vec2 Point() const;
    Vec2 Handle() const;
};

struct BezierCurve {
    // (1 - t)^2 p0 + 2 (1 - t) t p1 + t^2 p2
    static Vec2 GetBezier(float t, Vec2 p0, Vec2 p1, Vec2 p2);
    // (1 - t)^3 p0 + 3 (1 - t)^2 t p1 + 3 (1 - t) t^2 p2 + t^3 p3
    static Vec2 GetCubicBezier(float t, Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3);
    // Velocities (d/dt) of the two curves: where a flying thing is heading.
    static Vec2 GetBezierDerivative(float t, Vec2 p0, Vec2 p1, Vec2 p2);
    static Vec2 GetCubicBezierDerivative(float t, Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3);
    // Arc lengths, summed over `steps` straight pieces (more steps, closer to the true length).
    static float BezierLength(Vec2 p0, Vec2 p1, Vec2 p2, int steps = 32);
    static float CubicBezierLength(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, int steps = 32);

    // Quadratic through start's point, start's handle and end's point; end's handle is unused.
    static Vec2 InterpolatePos(const TempBezier& start, const TempBezier& end, float t);
    static Vec2 InterpolatePos(const BezierHolder& start, const BezierHolder& end, float t);
    // Cubic: start point, start handle, end handle, end point.
    static Vec2 InterpolatePos(const BezierPoint& start, const BezierPoint& end, float t);
};

// One straight piece of a sampled path, and how far along it the walker is.
struct PathSegement {
    Vec2 start;
    Vec2 end;
    float length = 0;
    float currentDist = 0;

    PathSegement() = default;
    PathSegement(Vec2 from, Vec2 to) : start(from), end(to), length(Vec2::Distance(from, to)) {}
    // Walks on by distance. Past the end: position = end, remainder = the distance left over,
    // true. Otherwise position is currentDist / length of the way along, false.
    bool Traverse(float distance, Vec2& position, float& remainder);
    Vec2 PositionAt() const;
};

// A quadratic curve cut into straight segments and walked at a constant speed. The number of
// segments is ceil(chord length x samplesPerUnit); 4 per unit suits world units, paths in
// canvas pixels pass a smaller density.
class BezierPath {
  public:
    static constexpr float kSamplesPerUnit = 4;

    BezierPath() = default;
    BezierPath(Vec2 startPoint, Vec2 startHandle, Vec2 endPoint, float samplesPerUnit = kSamplesPerUnit);
    BezierPath(const TempBezier& start, Vec2 endPoint, float samplesPerUnit = kSamplesPerUnit)
        : BezierPath(start.point, start.handle, endPoint, samplesPerUnit) {}

    // Walks the path by distance. True once the walk is over: position is then the path's end
    // (the origin for a path with no segment at all).
    bool TraversePath(float distance, Vec2& position);

    Vec2 startPos;
    std::deque<PathSegement> pathSegements;  // still to come after the current one
    std::optional<PathSegement> currentSegment;

    size_t SegmentCount() const { return segmentCount_; }
    bool Arrived() const { return arrived_; }

  private:
    bool TraverseCurrent(float distance, Vec2& position);
    size_t segmentCount_ = 0;
    bool arrived_ = false;
};

}  // namespace lk
