/*
 * Checks the curve formulas, the handle types that feed them, and the walk along a curve cut into
 * straight pieces. Expected points come from hand-worked curves, finite differences or known
 * lengths. A BezierPath holds the piece being walked in currentSegment and those still to come in
 * pathSegements; TraversePath uses up distance across them and returns true on arrival. Walking
 * changes the path, so the order of steps inside a test matters.
 */
#include "engine/core/Bezier.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace lk {
namespace {

// The tolerance applies to x and y separately, not to the distance between the points.
void ExpectNear(Vec2 got, Vec2 want, float eps = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
}

TEST(BezierCurve, QuadraticAndCubicPoints) {
    struct Case {
        float t;
        Vec2 quadratic;
        Vec2 cubic;
    };
    // Quadratic through (0,0), (1,2), (2,0); cubic through (0,0), (0,3), (3,3), (3,0).
    const std::vector<Case> cases = {
        {0.0f, {0, 0}, {0, 0}},
        {0.25f, {0.5f, 0.75f}, {0.46875f, 1.6875f}},
        {0.5f, {1, 1}, {1.5f, 2.25f}},
        {1.0f, {2, 0}, {3, 0}},
    };
    // At t = 0.25 the quadratic weights are 0.5625, 0.375 and 0.0625, giving x = 0.375 * 1 +
    // 0.0625 * 2 = 0.5 and y = 0.375 * 2 = 0.75.
    for (auto& c : cases) {
        SCOPED_TRACE(c.t);
        ExpectNear(BezierCurve::GetBezier(c.t, {0, 0}, {1, 2}, {2, 0}), c.quadratic);
        ExpectNear(BezierCurve::GetCubicBezier(c.t, {0, 0}, {0, 3}, {3, 3}, {3, 0}), c.cubic);
    }
}

TEST(BezierCurve, DerivativesMatchFiniteDifferences) {
    Vec2 a{0, 0}, b{40, -120}, c{200, 30}, d{260, 200};
    for (float t : {0.2f, 0.5f, 0.8f}) {
        // The step is wide because float rounding in coordinates of a few hundred is divided by
        // 2h. A central difference is exact for a quadratic, so 0.05 covers rounding alone; for
        // this cubic it is off by up to h * h * 250 = 0.025, well inside 0.5.
        const float h = 1e-2f;
        Vec2 q = (BezierCurve::GetBezier(t + h, a, b, c) - BezierCurve::GetBezier(t - h, a, b, c)) / (2 * h);
        Vec2 k = (BezierCurve::GetCubicBezier(t + h, a, b, c, d) -
                  BezierCurve::GetCubicBezier(t - h, a, b, c, d)) /
                 (2 * h);
        ExpectNear(BezierCurve::GetBezierDerivative(t, a, b, c), q, 0.05f);
        ExpectNear(BezierCurve::GetCubicBezierDerivative(t, a, b, c, d), k, 0.5f);
    }
    // At the ends a curve leaves towards its first handle and arrives from its last.
    ExpectNear(BezierCurve::GetBezierDerivative(0, a, b, c), (b - a) * 2);
    ExpectNear(BezierCurve::GetBezierDerivative(1, a, b, c), (c - b) * 2);
    ExpectNear(BezierCurve::GetCubicBezierDerivative(0, a, b, c, d), (b - a) * 3);
    ExpectNear(BezierCurve::GetCubicBezierDerivative(1, a, b, c, d), (d - c) * 3);
}

TEST(BezierCurve, LengthOfAStraightCurveIsItsChordAndABendIsLonger) {
    EXPECT_NEAR(BezierCurve::BezierLength({0, 0}, {5, 0}, {10, 0}), 10, 1e-4);
    EXPECT_NEAR(BezierCurve::CubicBezierLength({0, 0}, {1, 0}, {2, 0}, {3, 0}), 3, 1e-4);
    // The curve is y = 2x - x * x from 0 to 2, whose true length is about 2.958, so both bounds
    // are close enough to catch a plain chord of 2 or a control polygon of about 4.47.
    float bent = BezierCurve::BezierLength({0, 0}, {1, 2}, {2, 0}, 256);
    EXPECT_GT(bent, 2.9f);  // the arc rises to 1 and comes back
    EXPECT_LT(bent, 3.0f);
}

TEST(BezierHolder, HandleByAngleStartsUpAndTurnsClockwise) {
    struct Case {
        float angle;
        Vec2 handle;
    };
    // The canvas has y down: "up" is -y.
    const std::vector<Case> cases = {
        {0, {0, -2}}, {90, {2, 0}}, {180, {0, 2}}, {270, {-2, 0}}, {-90, {-2, 0}}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.angle);
        BezierHolder h = BezierHolder::FromAngle({0, 0}, c.angle, 2);
        ExpectNear(h.Point, {0, 0});
        ExpectNear(h.Handle, c.handle);
    }
    // The handle is an absolute position, not an offset: 5 to the right of (10, 20) is (15, 20).
    ExpectNear(BezierHolder::FromAngle({10, 20}, 90, 5).Handle, {15, 20});
}

TEST(BezierCurve, InterpolatePosUsesOnlyTheStartHandleForHolders) {
    // The end handle is far off on purpose: if it had any pull, the middle would not be the (1, 1)
    // of the quadratic through (0, 0), (1, 2) and (2, 0).
    BezierHolder s{{0, 0}, {1, 2}}, e{{2, 0}, {100, 100}};
    ExpectNear(BezierCurve::InterpolatePos(s, e, 0.5f), {1, 1});
    TempBezier ts{{0, 0}, {1, 2}}, te{{2, 0}, {-50, 7}};
    ExpectNear(BezierCurve::InterpolatePos(ts, te, 0.5f), {1, 1});
}

TEST(BezierCurve, MarkersGiveTheCubicThroughBothHandles) {
    GameContext ctx;
    Scene& scene = ctx.GetScene();
    Node* a = scene.CreateNode("A");
    Node* ah = scene.CreateNode("AHandle", a);
    Node* b = scene.CreateNode("B");
    Node* bh = scene.CreateNode("BHandle", b);
    a->position = {0, 0};
    ah->position = {0, 3};  // local to A
    b->position = {3, 0};
    // Local to B, so in the world it is at (3, 3), which makes this the same cubic as in the table
    // of points above.
    bh->position = {0, 3};
    BezierPoint s{a, ah}, e{b, bh};
    ExpectNear(BezierCurve::InterpolatePos(s, e, 0.5f), {1.5f, 2.25f});
    ExpectNear(BezierCurve::InterpolatePos(s, e, 1.0f), {3, 0});
}

TEST(BezierPath, SegmentCountFollowsTheChord) {
    struct Case {
        Vec2 end;
        float density;
        size_t segments;
    };
    // The count is the straight distance from start to end times the density, rounded up. The
    // handle at (0.5, 3) makes the first path much longer than 1, yet it still gets 4 pieces.
    const std::vector<Case> cases = {
        {{1, 0}, BezierPath::kSamplesPerUnit, 4},     // a path of length 1
        {{2.1f, 0}, BezierPath::kSamplesPerUnit, 9},  // 8.4 rounds up
        {{0, 0}, BezierPath::kSamplesPerUnit, 0},
        {{594, 792}, 1.0f / 20, 50},  // canvas pixels, one piece per 20 of a 990 chord
    };
    for (auto& c : cases) {
        BezierPath p({0, 0}, {0.5f, 3}, c.end, c.density);
        EXPECT_EQ(p.SegmentCount(), c.segments) << c.end.x;
        EXPECT_EQ(p.startPos, (Vec2{0, 0}));
        EXPECT_EQ(p.currentSegment.has_value(), c.segments > 0);
        if (c.segments > 0) {
            // The piece being walked has already been taken out of the list, so the list is one
            // shorter than the count.
            EXPECT_EQ(p.pathSegements.size(), c.segments - 1);
        }
    }
}

TEST(BezierPath, SegmentsFollowTheCurve) {
    BezierPath p({0, 0}, {1, 2}, {2, 0});  // chord 2: 8 segments
    ASSERT_TRUE(p.currentSegment);
    ExpectNear(p.currentSegment->start, {0, 0});
    ExpectNear(p.currentSegment->end, BezierCurve::GetBezier(1.0f / 8, {0, 0}, {1, 2}, {2, 0}));
    // Index 2 is the fourth piece because the first is in currentSegment; it ends at t = 4/8.
    ExpectNear(p.pathSegements[2].end, {1, 1});  // the fourth ends half way
    ExpectNear(p.pathSegements.back().end, {2, 0});
    EXPECT_NEAR(p.currentSegment->length, Vec2::Distance(p.currentSegment->start, p.currentSegment->end),
                1e-6);
    EXPECT_EQ(p.currentSegment->currentDist, 0);
}

TEST(BezierPath, WalkingWithinOneSegment) {
    BezierPath p({0, 0}, {0.5f, 0}, {1, 0});  // a straight unit line in four pieces of 0.25
    Vec2 pos;
    EXPECT_FALSE(p.TraversePath(0.1f, pos));
    ExpectNear(pos, {0.1f, 0});
    EXPECT_FALSE(p.TraversePath(0.15f, pos));
    ExpectNear(pos, {0.25f, 0});
    // The walk stands at 0.25, the end of the first piece, so the whole 0.05 is spent in the
    // second.
    EXPECT_FALSE(p.TraversePath(0.05f, pos));  // over into the next segment
    ExpectNear(pos, {0.3f, 0});
}

TEST(BezierPath, ALongStepCrossesSeveralSegmentsAndEndsOnTheRightOne) {
    BezierPath p({0, 0}, {0.5f, 0}, {1, 0});
    Vec2 pos;
    // 0.6 uses up two pieces of 0.25 and goes 0.1 into the third, leaving one piece in the list.
    EXPECT_FALSE(p.TraversePath(0.6f, pos));
    ExpectNear(pos, {0.6f, 0});
    ASSERT_TRUE(p.currentSegment);
    ExpectNear(p.currentSegment->start, {0.5f, 0});  // the third of four
    EXPECT_EQ(p.pathSegements.size(), 1u);
    EXPECT_FALSE(p.TraversePath(0.3f, pos));
    ExpectNear(pos, {0.9f, 0});
}

TEST(BezierPath, ArrivalStopsAtTheEndAndStaysThere) {
    BezierPath p({0, 0}, {1, 2}, {2, 0});
    Vec2 pos;
    // The curve is just under 3 long, so a step of 100 runs out of pieces; the position is held at
    // the last end rather than carried past it.
    EXPECT_TRUE(p.TraversePath(100, pos));
    ExpectNear(pos, {2, 0});
    EXPECT_TRUE(p.Arrived());
    EXPECT_TRUE(p.TraversePath(0, pos));
    ExpectNear(pos, {2, 0});
}

TEST(BezierPath, NoSegmentIsAWalkAlreadyOverAtTheOrigin) {
    // Start and end coincide, so the chord is 0 and no piece is made, even though the handle lies
    // elsewhere. The position is still written: it becomes (0, 0), neither the 9, 9 passed in nor
    // the start at (5, 5).
    BezierPath p({5, 5}, {6, 0}, {5, 5});
    Vec2 pos{9, 9};
    EXPECT_TRUE(p.TraversePath(1, pos));
    ExpectNear(pos, {0, 0});
    BezierPath empty;
    EXPECT_TRUE(empty.TraversePath(1, pos));
}

TEST(BezierPath, ConstantSpeedAlongABend) {
    // Equal steps cover equal distances along the curve, whatever the bend.
    BezierPath p({0, 0}, {0, -400}, {400, 0}, 1.0f / 4);
    Vec2 last{0, 0}, pos;
    float walked = 0;
    // The step that arrives is not added to walked, so the total can fall almost 10 short of the
    // real length; the tolerance of 12 below allows for that.
    while (!p.TraversePath(10, pos)) {
        float d = Vec2::Distance(last, pos);
        EXPECT_LE(d, 10.01f);
        EXPECT_GT(d, 9.0f);  // chords at a joint cut the corner a little
        walked += 10;
        last = pos;
    }
    ExpectNear(pos, {400, 0});
    EXPECT_NEAR(walked, BezierCurve::BezierLength({0, 0}, {0, -400}, {400, 0}, 400), 12);
}

TEST(PathSegement, TraverseReportsTheRemainderPastTheEnd) {
    PathSegement s({0, 0}, {0, 4});
    Vec2 pos;
    float rest = -1;
    EXPECT_FALSE(s.Traverse(1, pos, rest));
    ExpectNear(pos, {0, 1});
    // 1 was already walked, so 4 more makes 5 on a piece 4 long, and the 1 left over is what a
    // path can spend on its next piece.
    EXPECT_TRUE(s.Traverse(4, pos, rest));
    ExpectNear(pos, {0, 4});
    EXPECT_FLOAT_EQ(rest, 1);
    PathSegement zero({3, 3}, {3, 3});
    EXPECT_FALSE(zero.Traverse(0, pos, rest));
    ExpectNear(pos, {3, 3});  // no length: no division by it
}

}  // namespace
}  // namespace lk
