/*
 * Evaluates quadratic and cubic Bezier curves and walks a quadratic one as a chain of straight
 * segments. The curve functions keep no state, while a path samples its curve once, at
 * construction, into a queue of segments. Each walking call moves along the current segment and
 * carries leftover distance into the next. Finished segments are dropped, so a walk can't be
 * rewound; a second walk needs a new path.
 */
#include "engine/core/Bezier.h"

#include "engine/scene/Node.h"

#include <cmath>

namespace lk {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
}

BezierHolder BezierHolder::FromAngle(Vec2 position, float angleDeg, float distance) {
    float a = angleDeg * kDegToRad;
    // Up on screen is -y, so the clockwise angle from up is (sin, -cos).
    return {position, position + Vec2{std::sin(a) * distance, -std::cos(a) * distance}};
}

// The node is read on each call, so a curve built from these points follows nodes that move.
Vec2 BezierPoint::Point() const {
    return marker ? marker->WorldPosition() : Vec2{};
}
Vec2 BezierPoint::Handle() const {
    return handle ? handle->WorldPosition() : Vec2{};
}

Vec2 BezierCurve::GetBezier(float t, Vec2 p0, Vec2 p1, Vec2 p2) {
    float u = 1 - t;
    return p0 * (u * u) + p1 * (2 * u * t) + p2 * (t * t);
}

Vec2 BezierCurve::GetCubicBezier(float t, Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3) {
    float u = 1 - t;
    return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

// Not normalised: at t = 0 it gives 2 * (p1 - p0), which is zero when the handle sits on the start
// point.
Vec2 BezierCurve::GetBezierDerivative(float t, Vec2 p0, Vec2 p1, Vec2 p2) {
    return (p1 - p0) * (2 * (1 - t)) + (p2 - p1) * (2 * t);
}

Vec2 BezierCurve::GetCubicBezierDerivative(float t, Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3) {
    float u = 1 - t;
    return (p1 - p0) * (3 * u * u) + (p2 - p1) * (6 * u * t) + (p3 - p2) * (3 * t * t);
}

// Sums chords between samples at even steps of t, so one step gives just the distance from p0 to
// p2.
float BezierCurve::BezierLength(Vec2 p0, Vec2 p1, Vec2 p2, int steps) {
    if (steps < 1) steps = 1;
    float sum = 0;
    Vec2 last = p0;
    for (int i = 1; i <= steps; ++i) {
        Vec2 p = GetBezier(static_cast<float>(i) / steps, p0, p1, p2);
        sum += Vec2::Distance(last, p);
        last = p;
    }
    return sum;
}

float BezierCurve::CubicBezierLength(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, int steps) {
    if (steps < 1) steps = 1;
    float sum = 0;
    Vec2 last = p0;
    for (int i = 1; i <= steps; ++i) {
        Vec2 p = GetCubicBezier(static_cast<float>(i) / steps, p0, p1, p2, p3);
        sum += Vec2::Distance(last, p);
        last = p;
    }
    return sum;
}

Vec2 BezierCurve::InterpolatePos(const TempBezier& start, const TempBezier& end, float t) {
    return GetBezier(t, start.point, start.handle, end.point);
}

Vec2 BezierCurve::InterpolatePos(const BezierHolder& start, const BezierHolder& end, float t) {
    return GetBezier(t, start.Point, start.Handle, end.Point);
}

Vec2 BezierCurve::InterpolatePos(const BezierPoint& start, const BezierPoint& end, float t) {
    return GetCubicBezier(t, start.Point(), start.Handle(), end.Handle(), end.Point());
}

Vec2 PathSegement::PositionAt() const {
    // A segment of no length is all end.
    float f = length > 0 ? Clamp01(currentDist / length) : 1.0f;
    return Vec2::Lerp(start, end, f);
}

// With length 10, currentDist 8 and distance 5, 13 passes the end and the remainder is 3. Landing
// exactly on the end still returns false, and currentDist stays unchanged on an overrun.
bool PathSegement::Traverse(float distance, Vec2& position, float& remainder) {
    if (currentDist + distance > length) {
        position = end;
        remainder = currentDist + distance - length;
        return true;
    }
    currentDist += distance;
    position = PositionAt();
    remainder = 0;
    return false;
}

BezierPath::BezierPath(Vec2 startPoint, Vec2 startHandle, Vec2 endPoint, float samplesPerUnit)
    : startPos(startPoint) {
    float chord = Vec2::Distance(startPoint, endPoint);
    float want = std::ceil(chord * samplesPerUnit);
    // A broken density or a path across the universe still gives a walkable, bounded path.
    if (!(want >= 0)) want = 0;
    // Both bounds must come before the cast, since converting NaN or an out-of-range float to int
    // is undefined.
    if (want > 100000) want = 100000;
    int n = static_cast<int>(want);
    for (int i = 0; i < n; ++i) {
        // Neighbouring segments compute their shared joint from the same t, so they meet without a
        // gap.
        Vec2 a = BezierCurve::GetBezier(static_cast<float>(i) / n, startPoint, startHandle, endPoint);
        Vec2 b = BezierCurve::GetBezier(static_cast<float>(i + 1) / n, startPoint, startHandle, endPoint);
        pathSegements.emplace_back(a, b);
    }
    // Counted before the first segment leaves the queue, so the total includes it.
    segmentCount_ = pathSegements.size();
    if (!pathSegements.empty()) {
        currentSegment = pathSegements.front();
        pathSegements.pop_front();
    }
}

bool BezierPath::TraversePath(float distance, Vec2& position) {
    if (!currentSegment) {
        position = {0, 0};
        return true;
    }
    return TraverseCurrent(distance, position);
}

bool BezierPath::TraverseCurrent(float distance, Vec2& position) {
    if (arrived_) {
        // Walking on after the end stays at the end.
        position = currentSegment->end;
        return true;
    }
    float left = distance;
    // One call may cross several segments: with pieces 1 long, a distance of 2.5 leaves 1.5, then
    // 0.5, and stops halfway along the third.
    while (true) {
        float remainder = 0;
        if (!currentSegment->Traverse(left, position, remainder)) return false;
        if (pathSegements.empty()) {
            position = currentSegment->end;
            // The last segment's currentDist still lies short of its end, so without this flag a
            // smaller later step could move the walker back.
            arrived_ = true;
            return true;
        }
        currentSegment = pathSegements.front();
        pathSegements.pop_front();
        left = remainder;
    }
}

}  // namespace lk
