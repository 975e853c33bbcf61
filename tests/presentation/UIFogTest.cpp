/*
 * Checks a fog that covers the screen except for a round hole over a highlighted node. Showing or
 * hiding a highlight sets the wanted radius at once, and currentRadius and the drawn centre then
 * ease towards their goals over the following frames, so the tests run the driver between a
 * request and a check of what is visible. Geometry is examined by drawing into a fresh DrawList
 * and reading its vertices and triangles, with no window involved.
 */
#include "presentation/UIFogTest.h"

#include "engine/headless/TestDriver.h"
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace lk {
namespace {

class Fog : public ::testing::Test {
  protected:
    void SetUp() override {
        target = d.Ctx().GetScene().CreateNode("Target");
        target->position = {230, 850};
        fog = d.Ctx().GetScene().CreateNode("Fog")->AddComponent<UIFogTest>();
        fog->highlights.push_back({"slot", target, HighlightType::Screen, 0.1f});
    }
    // What the fog adds to a frame's drawing.
    DrawList Drawn() {
        // Draw() is called directly with a default transform, so vertex positions can be compared
        // with RevealCentre() and RevealRadiusPixels() as they are.
        DrawList dl;
        fog->Draw(dl, Affine{});
        return dl;
    }
    TestDriver d{5};
    Node* target = nullptr;
    UIFogTest* fog = nullptr;
};

// Both axes are divided by the canvas height, with x measured from the middle, so that a circle
// stays round. Pixel 270 across gives 0.5 + (270 - 540) / 1920 = 0.359375, and pixel 480 down
// gives 480 / 1920 = 0.25.
TEST_F(Fog, ScreenPointsInTheFogsUnits) {
    struct Case {
        Vec2 pixel, expected;
    };
    // On the 1080 x 1920 canvas the width spans 0.21875 to 0.78125 of the height's units.
    const Case cases[] = {
        {{540, 960}, {0.5f, 0.5f}}, {{0, 960}, {0.21875f, 0.5f}},     {{1080, 0}, {0.78125f, 0}},
        {{0, 1920}, {0.21875f, 1}}, {{270, 480}, {0.359375f, 0.25f}},
    };
    for (const Case& c : cases) {
        const Vec2 p = fog->GetPositionFromScreen(c.pixel);
        EXPECT_NEAR(p.x, c.expected.x, 1e-5) << c.pixel.x << "," << c.pixel.y;
        EXPECT_NEAR(p.y, c.expected.y, 1e-5) << c.pixel.x << "," << c.pixel.y;
        const Vec2 back = fog->ToScreen(p);
        EXPECT_NEAR(back.x, c.pixel.x, 1e-2);
        EXPECT_NEAR(back.y, c.pixel.y, 1e-2);
        // The board is drawn straight onto the canvas: a world point converts the same.
        EXPECT_NEAR(fog->GetPositionFromWorld(c.pixel).x, c.expected.x, 1e-5);
    }
}

TEST_F(Fog, StartsClearAndDrawsNothing) {
    EXPECT_FLOAT_EQ(fog->radius, UIFogTest::kNoFog);
    EXPECT_FLOAT_EQ(fog->currentRadius, UIFogTest::kNoFog);
    EXPECT_FALSE(fog->Showing());
    EXPECT_EQ(Drawn().TriangleCount(), 0u);
}

TEST_F(Fog, AnUnknownHighlightLeavesItAsItWas) {
    fog->ShowHighlight("slot");
    d.Step(30);
    // No frame runs between this snapshot and the checks, so easing cannot account for a
    // difference; only the call with the unknown name could.
    const float radius = fog->radius, current = fog->currentRadius;
    const Vec2 point = fog->targetPoint;
    fog->ShowHighlight("nowhere");
    EXPECT_FLOAT_EQ(fog->radius, radius);
    EXPECT_FLOAT_EQ(fog->currentRadius, current);
    EXPECT_EQ(fog->currentTarget, target);
    EXPECT_FLOAT_EQ(fog->targetPoint.x, point.x);
    EXPECT_FALSE(fog->HasHighlight("nowhere"));
}

TEST_F(Fog, AHighlightClosesOnItsTargetAndFollowsIt) {
    fog->ShowHighlight("slot");
    // The goal values are in place before any frame has run; the drawn values checked after
    // Advance() have had time to reach them.
    EXPECT_FLOAT_EQ(fog->radius, 0.1f);
    EXPECT_EQ(fog->mode, HighlightType::Screen);
    EXPECT_NEAR(fog->targetPoint.x, fog->GetPositionFromScreen({230, 850}).x, 1e-5);
    d.Advance(10);
    EXPECT_NEAR(fog->currentRadius, 0.1f, 0.001f);
    EXPECT_NEAR(fog->RevealCentre().x, 230, 2);
    EXPECT_NEAR(fog->RevealCentre().y, 850, 2);
    // It breathes: the drawn radius swings around the resting one by the bounce.
    float lo = 10, hi = 0;
    // The extremes are gathered over 120 frames, starting from values that the first sample
    // replaces. Highest minus lowest is twice the swing to one side, hence the factor 2 in the
    // check.
    for (int i = 0; i < 120; ++i) {
        d.Step(1);
        lo = std::min(lo, fog->RevealRadius());
        hi = std::max(hi, fog->RevealRadius());
    }
    EXPECT_NEAR(hi - lo, 2 * 0.001f * fog->bounceMagnitude, 0.002f);
    // The node moves without a second ShowHighlight(), so the fog has to keep reading its target's
    // position.
    target->position = {850, 850};
    d.Advance(2);
    EXPECT_NEAR(fog->RevealCentre().x, 850, 2);
}

TEST_F(Fog, TheHoleIsClearAndTheRestIsFogged) {
    fog->ShowHighlight("slot");
    d.Advance(4);
    DrawList dl = Drawn();
    ASSERT_GT(dl.TriangleCount(), 0u);
    const Vec2 c = fog->RevealCentre();
    const float r = fog->RevealRadiusPixels();
    float farthest = 0;
    for (const DrawVertex& v : dl.Vertices()) {
        const float dist = Vec2::Distance(v.pos, c);
        farthest = std::max(farthest, dist);
        // Vertices between 0.8 and 1.3 of the radius go unchecked, because the rim fades from
        // clear to full fog there.
        if (dist < r * 0.8f) {
            EXPECT_FLOAT_EQ(v.color.a, 0) << "fog inside the hole";
        }
        if (dist > r * 1.3f) {
            EXPECT_NEAR(v.color.a, fog->fogColor.a, 1e-5) << "a gap in the fog";
        }
    }
    // The veil reaches past every corner of the screen.
    EXPECT_GT(farthest, Vec2::Distance(c, {1080, 0}));
}

// Once the hole has settled on its target only its rim breathes: the veil's triangles that lie
// wholly outside the hole's square are the same at every moment, so a window redraws the square.
TEST_F(Fog, OnlyTheHolesSquareChangesWhileItBreathes) {
    fog->ShowHighlight("slot");
    d.Advance(30);
    auto outside = [&](const DrawList& dl) {
        const Vec2 c = fog->RevealCentre();
        // The margin beyond the hole is generous: 0.01 times the bounce is ten times the swing
        // measured in the breathing test, turned into pixels by 1920, plus 160 more.
        const float reach = fog->RevealRadiusPixels() + 0.01f * fog->bounceMagnitude * 1920 + 160;
        std::vector<float> out;
        const auto& v = dl.Vertices();
        const auto& idx = dl.Indices();
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            bool away = false;
            for (int k = 0; k < 3 && !away; ++k) {
                const Vec2 p = v[idx[t + k]].pos;
                // One corner beyond the reach on either axis is enough to count the triangle, so
                // triangles that straddle the edge of the square must stay the same too.
                away = std::fabs(p.x - c.x) > reach || std::fabs(p.y - c.y) > reach;
            }
            if (!away) continue;  // a triangle near the hole may move
            for (int k = 0; k < 3; ++k) {
                const DrawVertex& q = v[idx[t + k]];
                out.insert(out.end(), {q.pos.x, q.pos.y, q.color.a});
            }
        }
        return out;
    };
    const std::vector<float> first = outside(Drawn());
    ASSERT_FALSE(first.empty());
    const float r0 = fog->RevealRadiusPixels();
    bool breathed = false;
    for (int i = 0; i < 12; ++i) {
        d.Step(5);
        breathed = breathed || std::fabs(fog->RevealRadiusPixels() - r0) > 1;
        // The floats are compared exactly and in drawing order, so even a tiny shift or a
        // reordering of the outer triangles fails.
        EXPECT_EQ(outside(Drawn()), first) << "after " << 5 * (i + 1) << " frames";
    }
    // Without this check a hole that had stopped breathing would pass the comparison above.
    EXPECT_TRUE(breathed);
}

TEST_F(Fog, HiddenItOpensUpAndVanishes) {
    fog->ShowCustomHighlight(target, 0.2f, HighlightType::World);
    EXPECT_EQ(fog->mode, HighlightType::World);
    d.Advance(5);
    EXPECT_TRUE(fog->Showing());
    // Hide() only changes the wanted radius. The hole then widens from about 0.2, and drawing
    // stops once it has opened far enough for Showing() to turn false.
    fog->Hide();
    EXPECT_FLOAT_EQ(fog->radius, UIFogTest::kNoFog);
    d.Advance(1);
    EXPECT_GT(fog->currentRadius, 0.6f);  // opening up, still there
    d.Advance(10);
    EXPECT_FALSE(fog->Showing());
    EXPECT_EQ(Drawn().TriangleCount(), 0u);
}

}  // namespace
}  // namespace lk
