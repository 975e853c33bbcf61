#include "engine/anim/Skeleton.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace lk {
namespace {

// A two-bone arm with a tintable disc at x = -40 and a non-tintable one at x = +40, and three
// animations: a loop with events at its start and inside, a one-shot with a hit, a swing.
std::shared_ptr<const SkeletonData> MakeRig() {
    auto d = std::make_shared<SkeletonData>();
    d->bones.push_back({"root", -1, {0, 0}, 0, {1, 1}, 0});
    d->bones.push_back({"arm", 0, {0, -20}, 0, {1, 1}, 30});
    d->bones.push_back({"hand", 1, {30, 0}, 0, {1, 1}, 0});

    Part tinted;
    tinted.name = "tinted";
    tinted.kind = PartKind::Ellipse;
    tinted.bone = 0;
    tinted.centre = {-40, 0};
    tinted.radii = {10, 10};
    tinted.fill = Color{0.5f, 1.0f, 1.0f, 1.0f};
    tinted.drawOrder = 2;
    d->parts.push_back(tinted);

    Part plain = tinted;
    plain.name = "plain";
    plain.centre = {40, 0};
    plain.fill = Color{0.2f, 0.8f, 0.2f, 1.0f};
    plain.tintable = false;
    plain.drawOrder = 1;
    d->parts.push_back(plain);

    Part hat;
    hat.name = "hat";
    hat.kind = PartKind::Polygon;
    hat.bone = 2;
    hat.points = {{-5, 0}, {5, 0}, {0, -12}};
    hat.slot = "helmet";
    d->parts.push_back(hat);

    Animation loop;
    loop.name = "loop";
    loop.duration = 1.0f;
    loop.loop = true;
    loop.AddEvent(0.75f, "b");
    loop.AddEvent(0.0f, "start");
    loop.AddEvent(0.25f, "a");
    d->animations.push_back(loop);

    Animation once;
    once.name = "once";
    once.duration = 0.5f;
    once.AddEvent(0.3f, "hit");
    once.AddEvent(0.4f, "late");
    d->animations.push_back(once);

    Animation swing;
    swing.name = "swing";
    swing.duration = 1.0f;
    swing.Track(1).rotation = {{0, 0}, {1, 90}};
    swing.Track(1).scale = {{0, {1, 1}}, {1, {2, 2}}};
    d->animations.push_back(swing);
    d->Prepare();
    return d;
}

class FigureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        log = std::make_shared<CapturingSink>();
        ctx.log.AddSink(log);
        node = ctx.GetScene().CreateNode("figure");
        fig = node->AddComponent<Figure>(MakeRig());
        fig->OnEvent.Subscribe([this](const std::string& e) { seen.push_back(e); });
        fig->OnComplete.Subscribe([this](const std::string& a) { seen.push_back("done:" + a); });
    }

    std::vector<Color> ColorsAround(float x) {
        DrawList dl;
        fig->Draw(dl, Affine{});
        std::vector<Color> out;
        for (auto& v : dl.Vertices())
            if (std::fabs(v.pos.x - x) < 9 && std::fabs(v.pos.y) < 12) out.push_back(v.color);
        return out;
    }

    GameContext ctx{1};
    std::shared_ptr<CapturingSink> log;
    Node* node = nullptr;
    Figure* fig = nullptr;
    std::vector<std::string> seen;
};

// However playback is sliced into frames, the same events and loop ends come out, in order.
class FigureStepTest : public FigureTest, public ::testing::WithParamInterface<float> {};

TEST_P(FigureStepTest, EventsFireOncePerPassWhateverTheStep) {
    ASSERT_TRUE(fig->Play("loop", true));
    const float step = GetParam();
    const int steps = static_cast<int>(std::lround(2.5f / step));
    for (int i = 0; i < steps; ++i) fig->Advance(step);
    std::vector<std::string> expected{"start", "a", "b",         "done:loop", "start",
                                      "a",     "b", "done:loop", "start",     "a"};
    EXPECT_EQ(seen, expected);
    EXPECT_NEAR(fig->CurrentTime(), 0.5f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Steps, FigureStepTest,
                         ::testing::Values(1 / 60.0f, 0.1f, 0.3125f, 0.5f, 1.25f, 2.5f));

TEST_F(FigureTest, TimeScaleStretchesPlayback) {
    fig->SetTimeScale(0.5f);
    fig->Play("once", false);
    fig->Advance(0.5f);  // 0.25 s of animation
    EXPECT_TRUE(seen.empty());
    fig->Advance(0.2f);
    EXPECT_EQ(seen, std::vector<std::string>{"hit"});
}

TEST_F(FigureTest, OneShotCompletesOnceAndHoldsItsLastPose) {
    fig->Play("once", false);
    fig->Advance(5.0f);
    fig->Advance(1.0f);
    EXPECT_EQ(seen, (std::vector<std::string>{"hit", "late", "done:once"}));
    EXPECT_TRUE(fig->IsComplete());
    EXPECT_EQ(fig->CurrentAnimation(), "once");
    EXPECT_FLOAT_EQ(fig->CurrentTime(), 0.5f);
}

TEST_F(FigureTest, QueuedAnimationWaitsForTheEndAndItsDelay) {
    fig->Play("once", false);
    ASSERT_TRUE(fig->AddToQueue("loop", true, 0.2f));
    fig->Advance(0.6f);  // once ends at 0.5, then 0.1 of the 0.2 s wait
    EXPECT_EQ(fig->CurrentAnimation(), "once");
    fig->Advance(0.15f);  // the wait ends at 0.7; 0.05 s into the loop
    EXPECT_EQ(fig->CurrentAnimation(), "loop");
    EXPECT_NEAR(fig->CurrentTime(), 0.05f, 1e-4f);
    EXPECT_EQ(seen, (std::vector<std::string>{"hit", "late", "done:once", "start"}));
    EXPECT_EQ(fig->QueueLength(), 0u);
}

TEST_F(FigureTest, QueueBehindALoopStartsAtTheLoopsEnd) {
    fig->Play("loop", true);
    fig->AddToQueue("once", false);
    fig->Advance(1.35f);
    EXPECT_EQ(fig->CurrentAnimation(), "once");
    EXPECT_EQ(seen, (std::vector<std::string>{"start", "a", "b", "done:loop", "hit"}));
}

TEST_F(FigureTest, QueueOnAnIdleFigurePlaysAtOnce) {
    ASSERT_TRUE(fig->AddToQueue("once", false, 3.0f));
    EXPECT_EQ(fig->CurrentAnimation(), "once");
}

TEST_F(FigureTest, ListenerThatReplacesTheAnimationStopsTheOldOne) {
    // The combat wrapper plays the next state from inside a callback.
    fig->OnEvent.Subscribe([this](const std::string& e) {
        if (e == "hit") fig->Play("loop", true);
    });
    fig->Play("once", false);
    fig->Advance(1.0f);  // "late" and the completion of "once" must not come
    EXPECT_EQ(seen, std::vector<std::string>{"hit"});
    EXPECT_EQ(fig->CurrentAnimation(), "loop");
    fig->Advance(0.3f);
    EXPECT_EQ(seen, (std::vector<std::string>{"hit", "start", "a"}));
}

TEST_F(FigureTest, ListenerMayDestroyTheFigure) {
    fig->OnComplete.Subscribe([this](const std::string&) { ctx.GetScene().DestroyImmediate(node); });
    fig->Play("loop", true);
    fig->Advance(3.0f);  // the figure is gone after the first loop end; nothing more may run
    EXPECT_EQ(seen, (std::vector<std::string>{"start", "a", "b", "done:loop"}));
}

TEST_F(FigureTest, UnknownAnimationChangesNothingAndIsLogged) {
    fig->Play("loop", true);
    EXPECT_FALSE(fig->Play("dance", false));
    EXPECT_FALSE(fig->AddToQueue("dance", false));
    EXPECT_EQ(fig->CurrentAnimation(), "loop");
    EXPECT_TRUE(log->Contains("dance", LogLevel::Warning));
}

TEST_F(FigureTest, SceneUpdateAdvancesPlayback) {
    fig->Play("once", false);
    for (int i = 0; i < 40; ++i) ctx.GetScene().RunUpdate(1 / 60.0f);
    EXPECT_EQ(seen, (std::vector<std::string>{"hit", "late", "done:once"}));
}

TEST_F(FigureTest, JumpToEndShowsTheEndSilently) {
    fig->Play("once", false);
    fig->JumpToEnd();
    fig->Advance(1.0f);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(fig->IsComplete());
}

TEST_F(FigureTest, TracksPoseChildBonesThroughTheirParents) {
    fig->Play("swing", false);
    EXPECT_NEAR(fig->BonePosition("hand").x, 30, 1e-3f);
    EXPECT_NEAR(fig->BonePosition("hand").y, -20, 1e-3f);
    fig->Advance(1.0f);
    // The arm turned 90 degrees clockwise (y down) and doubled: the hand hangs 60 below it.
    Vec2 hand = fig->BonePosition("hand");
    EXPECT_NEAR(hand.x, 0, 1e-3f);
    EXPECT_NEAR(hand.y, 40, 1e-3f);
    fig->SetFlipX(true);
    fig->SetTime(0.5f);  // 45 degrees, scale 1.5: 45 * (cos 45, sin 45) from the arm, mirrored
    hand = fig->BonePosition("hand");
    EXPECT_NEAR(hand.x, -45 * std::sqrt(0.5f), 1e-2f);
    EXPECT_NEAR(hand.y, -20 + 45 * std::sqrt(0.5f), 1e-2f);
}

TEST_F(FigureTest, TintMultipliesTintablePartsAndFadesAll) {
    fig->SetTint(Color{1, 0, 0, 0.5f});
    DrawList dl;
    fig->Draw(dl, Affine{});
    ASSERT_FALSE(dl.Vertices().empty());
    for (auto& v : dl.Vertices()) {
        if (v.color.a < 0.49f) continue;        // soft rims fade out to nothing
        if (std::fabs(v.pos.y) > 12) continue;  // the hat
        if (v.pos.x < -20) {
            EXPECT_FLOAT_EQ(v.color.r, 0.5f);
            EXPECT_FLOAT_EQ(v.color.g, 0.0f);
        } else if (v.pos.x > 20) {
            EXPECT_FLOAT_EQ(v.color.g, 0.8f);  // the shadow-like part keeps its colour
        }
        EXPECT_FLOAT_EQ(v.color.a, 0.5f);
    }
}

TEST_F(FigureTest, FlashBlendsTowardItsColourAndFadesOut) {
    fig->Flash(Color{1, 0, 0, 1}, 1.0f);
    auto full = ColorsAround(-40);
    ASSERT_FALSE(full.empty());
    EXPECT_FLOAT_EQ(full.front().g, 0.0f);
    fig->Advance(0.5f);
    EXPECT_NEAR(ColorsAround(-40).front().g, 0.5f, 1e-4f);
    EXPECT_NEAR(ColorsAround(40).front().g, 0.8f, 1e-4f);  // not tintable: never flashes
    fig->Advance(0.6f);
    EXPECT_FLOAT_EQ(ColorsAround(-40).front().g, 1.0f);
}

TEST_F(FigureTest, SkinSlotsReplaceHideAndRestoreParts) {
    Rect base = fig->Bounds();
    EXPECT_LT(base.y, -31);  // the hat reaches to y = -32
    Part plume;
    plume.kind = PartKind::Ellipse;
    plume.bone = 2;
    plume.centre = {0, -60};
    plume.radii = {4, 4};
    fig->SetSlotParts("helmet", {plume});
    EXPECT_NEAR(fig->Bounds().y, -84, 0.5f);
    fig->SetSlotParts("helmet", {});
    EXPECT_GT(fig->Bounds().y, -31);
    fig->ClearSlot("helmet");
    EXPECT_NEAR(fig->Bounds().y, base.y, 1e-3f);
}

TEST_F(FigureTest, PartsDrawInDrawOrder) {
    DrawList dl;
    fig->Draw(dl, Affine{});
    // "plain" (order 1, at +40) comes before "tinted" (order 2, at -40) although listed later.
    size_t firstPlain = SIZE_MAX, firstTinted = SIZE_MAX;
    const auto& idx = dl.Indices();
    for (size_t i = 0; i < idx.size(); ++i) {
        Vec2 p = dl.Vertices()[idx[i]].pos;
        if (std::fabs(p.y) > 12) continue;  // the hat
        float x = p.x;
        if (x > 25 && firstPlain == SIZE_MAX) firstPlain = i;
        if (x < -25 && firstTinted == SIZE_MAX) firstTinted = i;
    }
    EXPECT_LT(firstPlain, firstTinted);
}

struct PolygonCase {
    const char* name;
    std::vector<Vec2> pts;
};

void PrintTo(const PolygonCase& c, std::ostream* os) {
    *os << c.name;
}

class TriangulateTest : public ::testing::TestWithParam<PolygonCase> {};

float Area(const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i)
        a += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
    return std::fabs(a) * 0.5f;
}

TEST_P(TriangulateTest, CoversThePolygonExactly) {
    const auto& pts = GetParam().pts;
    auto tris = TriangulatePolygon(pts);
    ASSERT_EQ(tris.size(), 3 * (pts.size() - 2));
    float sum = 0;
    for (size_t i = 0; i < tris.size(); i += 3)
        sum += Area({pts[tris[i]], pts[tris[i + 1]], pts[tris[i + 2]]});
    EXPECT_NEAR(sum, Area(pts), 1e-2f);
}

std::vector<Vec2> Star() {
    std::vector<Vec2> s;
    for (int k = 0; k < 10; ++k) {
        float a = k * 3.14159265f / 5, r = k % 2 ? 4.0f : 10.0f;
        s.push_back({std::cos(a) * r, std::sin(a) * r});
    }
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, TriangulateTest,
    ::testing::Values(
        PolygonCase{"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        PolygonCase{"squareOtherWay", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}},
        PolygonCase{"lShape", {{0, 0}, {20, 0}, {20, 5}, {5, 5}, {5, 20}, {0, 20}}},
        PolygonCase{"star", Star()},
        PolygonCase{"comb",
                    {{0, 0}, {30, 0}, {30, 20}, {25, 5}, {20, 20}, {15, 5}, {10, 20}, {5, 5}, {0, 20}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Drawing keeps each part's outline from frame to frame: a new skin or a new size must show
// in the very next drawing.
TEST_F(FigureTest, DrawingFollowsSkinsAndSize) {
    auto draw = [&](const Affine& m) {
        DrawList dl;
        fig->Draw(dl, m);
        float top = 1e9f;
        for (auto& v : dl.Vertices()) top = std::min(top, v.pos.y);
        return std::pair<float, size_t>{top, dl.Vertices().size()};
    };
    const auto [top, count] = draw(Affine{});
    Part plume;
    plume.kind = PartKind::Ellipse;
    plume.bone = 2;
    plume.centre = {0, -60};
    plume.radii = {4, 4};
    fig->SetSlotParts("helmet", {plume});
    EXPECT_NEAR(draw(Affine{}).first, -85, 1.0f);  // the plume and its one-pixel soft edge
    fig->ClearSlot("helmet");
    EXPECT_FLOAT_EQ(draw(Affine{}).first, top);
    // Four times the size: rounder outlines, so more points.
    EXPECT_GT(draw(Affine::TRS({0, 0}, 0, {4, 4})).second, count);
    EXPECT_EQ(draw(Affine{}).second, count);
}

// What Prepare works out ahead serves only the Draw it was made for: the same list, matrix,
// pixel size and opacity. Anything else is drawn afresh, from the figure as it is then.
TEST_F(FigureTest, APreparedMeshServesOnlyItsOwnDraw) {
    auto colours = [](const DrawList& dl) {
        std::vector<float> out;
        for (auto& v : dl.Vertices())
            out.insert(out.end(), {v.pos.x, v.pos.y, v.color.r, v.color.g, v.color.b, v.color.a});
        return out;
    };
    const Affine there = Affine::TRS({100, 50}, 0, {1, 1});
    DrawList fresh;
    fig->Draw(fresh, there);
    DrawList list;
    fig->Prepare(there, list.PixelSize(), list.Alpha(), list.Generation());
    fig->Draw(list, there);
    EXPECT_EQ(colours(list), colours(fresh));

    struct Other {
        const char* name;
        Affine world;
        bool otherList;
        float opacity;
    };
    for (const Other& o : {Other{"list", there, true, 1}, Other{"matrix", Affine{}, false, 1},
                           Other{"opacity", there, false, 0.5f}}) {
        SCOPED_TRACE(o.name);
        fig->SetTint(colors::White);
        DrawList target;
        fig->Prepare(there, target.PixelSize(), 1, target.Generation());
        fig->SetTint(Color{1, 0, 0, 1});  // after preparing: only a fresh mesh shows it
        if (o.otherList) target.Clear();
        target.PushAlpha(o.opacity);
        fig->Draw(target, o.world);
        DrawList expected;
        expected.PushAlpha(o.opacity);
        fig->Draw(expected, o.world);
        EXPECT_EQ(colours(target), colours(expected));
    }
}

// The soft inner edge of an outline is left out only where the fill is sure to cover it.
struct RimCase {
    const char* name;
    PartKind kind;
    std::vector<Vec2> points;  // a polygon's
    Vec2 radii;                // an ellipse's
    float fillAlpha;
    bool innerEdgeLeftOut;
};

void PrintTo(const RimCase& c, std::ostream* os) {
    *os << c.name;
}

class FigureRimTest : public ::testing::TestWithParam<RimCase> {
  protected:
    // Points of the mesh that fade to nothing and lie well inside the part, past the outline.
    static int FadedInside(const DrawList& dl) {
        const RimCase& c = GetParam();
        int n = 0;
        for (auto& v : dl.Vertices()) {
            if (v.color.a > 0) continue;
            Vec2 q = v.pos;
            bool inside =
                c.kind == PartKind::Ellipse
                    ? (q.x * q.x) / (c.radii.x * c.radii.x) + (q.y * q.y) / (c.radii.y * c.radii.y) < 0.8f
                    : std::max(std::fabs(q.x), std::fabs(q.y)) < 26;
            n += inside;
        }
        return n;
    }
    static int Faded(const DrawList& dl) {
        int n = 0;
        for (auto& v : dl.Vertices()) n += v.color.a == 0;
        return n;
    }
};

TEST_P(FigureRimTest, InnerSoftEdgeOnlyWhereItShows) {
    const RimCase& c = GetParam();
    auto d = std::make_shared<SkeletonData>();
    d->bones.push_back({"root", -1, {0, 0}, 0, {1, 1}, 0});
    Part p;
    p.kind = c.kind;
    p.points = c.points;
    p.radii = c.radii;
    p.fill = Color{0.8f, 0.3f, 0.3f, c.fillAlpha};
    p.outlineColor = Color{0.1f, 0.1f, 0.1f, 1};
    p.outlineWidth = 4;
    d->parts.push_back(p);
    d->Prepare();
    GameContext ctx{1};
    Figure* fig = ctx.GetScene().CreateNode("f")->AddComponent<Figure>(d);
    DrawList seen;
    fig->Draw(seen, Affine{});
    // Faded, the whole figure shows what lies under its fill: every soft edge is drawn.
    fig->SetAlpha(0.5f);
    DrawList all;
    fig->Draw(all, Affine{});
    EXPECT_GT(FadedInside(all), 0);
    if (c.innerEdgeLeftOut) {
        EXPECT_EQ(FadedInside(seen), 0);
        EXPECT_LT(Faded(seen), Faded(all));
    } else {
        EXPECT_EQ(Faded(seen), Faded(all));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Parts, FigureRimTest,
    ::testing::Values(
        RimCase{"opaqueDisc", PartKind::Ellipse, {}, {30, 30}, 1, true},
        RimCase{"seeThroughDisc", PartKind::Ellipse, {}, {30, 30}, 0.6f, false},
        RimCase{"thinEllipse", PartKind::Ellipse, {}, {30, 3}, 1, false},
        // Barely wider than the outline and its soft edge: the edge's deepest points still fall
        // inside the fill, or in the flat one beyond it.
        RimCase{"snugDisc", PartKind::Ellipse, {}, {7, 7}, 1, true},
        RimCase{"flatEllipse", PartKind::Ellipse, {}, {7, 2}, 1, false},
        RimCase{"opaqueSquare", PartKind::Polygon, {{-30, -30}, {30, -30}, {30, 30}, {-30, 30}}, {}, 1, true},
        RimCase{"notchedSquare",
                PartKind::Polygon,
                {{-30, -30}, {-1, -30}, {0, 28}, {1, -30}, {30, -30}, {30, 30}, {-30, 30}},
                {},
                1,
                false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lk

namespace lk {
namespace {

// On a screen with fewer pixels than canvas units (a small window) outlines are made with fewer
// corners, but stay within a fifth of a screen pixel of the true shape; parts too small to be
// seen are left out. At a pixel a canvas unit or finer they keep every corner.
struct DetailCase {
    const char* name;
    PartKind kind;
    float radius;     // an ellipse's, or the circle a polygon's corners lie on
    float pixelSize;  // canvas units a screen pixel
    bool fewerCorners;
};

void PrintTo(const DetailCase& c, std::ostream* os) {
    *os << c.name;
}

class FigureDetailTest : public ::testing::TestWithParam<DetailCase> {
  protected:
    // The fill's outline: the mesh's points up to where the soft edge starts over at the first.
    static std::vector<Vec2> FillOutline(const DrawList& dl) {
        const auto& v = dl.Vertices();
        std::vector<Vec2> out;
        for (size_t i = 0; i < v.size(); ++i) {
            if (i > 0 && v[i].pos.x == v[0].pos.x && v[i].pos.y == v[0].pos.y) break;
            out.push_back(v[i].pos);
        }
        return out;
    }
    static float DistanceToRing(Vec2 p, const std::vector<Vec2>& ring) {
        float best = 1e9f;
        for (size_t i = 0; i < ring.size(); ++i) {
            const Vec2 a = ring[i], b = ring[(i + 1) % ring.size()], d = b - a;
            const float t =
                std::clamp(((p - a).x * d.x + (p - a).y * d.y) / (d.x * d.x + d.y * d.y), 0.0f, 1.0f);
            best = std::min(best, (p - (a + d * t)).Length());
        }
        return best;
    }
    static Figure* Make(GameContext& ctx, const DetailCase& c) {
        auto d = std::make_shared<SkeletonData>();
        d->bones.push_back({"root", -1, {0, 0}, 0, {1, 1}, 0});
        Part p;
        p.kind = c.kind;
        p.radii = {c.radius, c.radius};
        if (c.kind == PartKind::Polygon)
            for (int i = 0; i < 200; ++i) {
                const float t = 6.2831853f * static_cast<float>(i) / 200;
                p.points.push_back({std::cos(t) * c.radius, std::sin(t) * c.radius});
            }
        d->parts.push_back(p);
        d->Prepare();
        return ctx.GetScene().CreateNode("f")->AddComponent<Figure>(d);
    }
};

TEST_P(FigureDetailTest, OutlinesFollowTheScreensPixels) {
    const DetailCase& c = GetParam();
    GameContext ctx{1};
    Figure* fig = Make(ctx, c);
    auto draw = [&](float pixelSize) {
        DrawList dl;
        dl.SetPixelSize(pixelSize);
        fig->Draw(dl, Affine{});
        return FillOutline(dl);
    };
    const std::vector<Vec2> fine = draw(1), got = draw(c.pixelSize);
    ASSERT_GE(fine.size(), 14u);
    if (c.fewerCorners)
        EXPECT_LT(got.size(), fine.size());
    else
        EXPECT_EQ(got.size(), fine.size());
    ASSERT_GE(got.size(), 3u);
    // Every corner lies on the circle; on a coarse screen every point of the circle lies within
    // a fifth of a pixel of the drawn outline (finer screens keep the canvas's own outlines).
    for (Vec2 q : got) EXPECT_NEAR(q.Length(), c.radius, 1e-3f * c.radius);
    if (c.pixelSize <= 1) return;
    float worst = 0;
    for (int i = 0; i < 720; ++i) {
        const float t = 6.2831853f * static_cast<float>(i) / 720;
        worst = std::max(worst, DistanceToRing({std::cos(t) * c.radius, std::sin(t) * c.radius}, got));
    }
    EXPECT_LE(worst / c.pixelSize, 0.2f + 1e-3f) << "screen pixels off the true shape";
}

INSTANTIATE_TEST_SUITE_P(
    Parts, FigureDetailTest,
    ::testing::Values(DetailCase{"discOnTheCanvas", PartKind::Ellipse, 40, 1, false},
                      DetailCase{"discDrawnLarger", PartKind::Ellipse, 40, 0.5f, false},
                      DetailCase{"discInAHalfSizeWindow", PartKind::Ellipse, 40, 2, true},
                      DetailCase{"smallDiscInATinyWindow", PartKind::Ellipse, 6, 6, true},
                      DetailCase{"polygonOnTheCanvas", PartKind::Polygon, 40, 1, false},
                      DetailCase{"polygonInAHalfSizeWindow", PartKind::Polygon, 40, 2, true},
                      DetailCase{"polygonInATinyWindow", PartKind::Polygon, 40, 8, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A small opaque part with an outline on a coarse screen keeps the soft edge of its outline
// against what lies behind, but not the soft rims inside it (its fill's over the outline); a
// large one, a see-through one and any on a finer screen keep them all.
TEST(FigureDetail, SmallPartsKeepOnlyTheirOuterSoftEdgeOnACoarseScreen) {
    struct Case {
        const char* name;
        float radius, fillAlpha, pixelSize;
        bool innerRims;
    } cases[] = {{"smallDiscInAHalfSizeWindow", 10, 1, 2, false},
                 {"smallDiscOnTheCanvas", 10, 1, 1, true},
                 {"largeDiscInAHalfSizeWindow", 40, 1, 2, true},
                 {"smallSeeThroughDisc", 10, 0.6f, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = std::make_shared<SkeletonData>();
        d->bones.push_back({"root", -1, {0, 0}, 0, {1, 1}, 0});
        Part p;
        p.kind = PartKind::Ellipse;
        p.radii = {c.radius, c.radius};
        p.fill = Color{0.8f, 0.3f, 0.3f, c.fillAlpha};
        p.outlineColor = Color{0.1f, 0.1f, 0.1f, 1};
        p.outlineWidth = 3;
        d->parts.push_back(p);
        d->Prepare();
        GameContext ctx{1};
        Figure* fig = ctx.GetScene().CreateNode("f")->AddComponent<Figure>(d);
        DrawList dl;
        dl.SetPixelSize(c.pixelSize);
        fig->Draw(dl, Affine{});
        // Points fading to nothing: outside the outline (its outer rim) or short of it (a rim
        // inside: the fill's, reaching a pixel out over the outline, or the outline's own).
        int outer = 0, inner = 0;
        for (auto& v : dl.Vertices()) {
            if (v.color.a > 0) continue;
            (v.pos.Length() > c.radius + p.outlineWidth ? outer : inner)++;
        }
        EXPECT_GT(outer, 0);
        EXPECT_EQ(inner > 0, c.innerRims);
    }
}

TEST(FigureDetail, PartsTooSmallToSeeAreLeftOutOnlyOnACoarseScreen) {
    auto d = std::make_shared<SkeletonData>();
    d->bones.push_back({"root", -1, {0, 0}, 0, {1, 1}, 0});
    Part speck;
    speck.kind = PartKind::Ellipse;
    speck.radii = {0.06f, 0.06f};
    d->parts.push_back(speck);
    GameContext ctx{1};
    Figure* fig = ctx.GetScene().CreateNode("f")->AddComponent<Figure>(d);
    for (float pixelSize : {1.0f, 2.0f}) {
        SCOPED_TRACE(pixelSize);
        DrawList dl;
        dl.SetPixelSize(pixelSize);
        fig->Draw(dl, Affine{});
        EXPECT_EQ(dl.TriangleCount() == 0, pixelSize > 1);
    }
}

}  // namespace
}  // namespace lk

namespace lk {
namespace {

// A figure keeps its mesh while nothing it shows changes, so a frame where nothing moved builds
// nothing anew; every change that shows is drawn. Two figures go through the same calls, one of
// them drawn before the change: after it, both must draw the same.
struct ChangeCase {
    const char* name;
    std::function<void(Figure&)> change;
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class FigureMeshKeptTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(FigureMeshKeptTest, EveryChangeThatShowsIsDrawn) {
    GameContext ctx{1};
    auto make = [&] {
        Figure* f = ctx.GetScene().CreateNode("f")->AddComponent<Figure>(MakeRig());
        f->Play("swing", true);
        f->Advance(0.25f);
        return f;
    };
    Figure* drawn = make();
    Figure* fresh = make();
    auto picture = [](Figure& f, bool prepared) {
        DrawList dl;
        if (prepared) f.Prepare(Affine{}, dl.PixelSize(), dl.Alpha(), dl.Generation());
        f.Draw(dl, Affine{});
        std::vector<float> out;
        for (auto& v : dl.Vertices())
            out.insert(out.end(), {v.pos.x, v.pos.y, v.color.r, v.color.g, v.color.b, v.color.a});
        return out;
    };
    const std::vector<float> before = picture(*drawn, false);
    EXPECT_EQ(picture(*drawn, true), before);  // unchanged: the same mesh, prepared or not
    GetParam().change(*drawn);
    GetParam().change(*fresh);
    const std::vector<float> want = picture(*fresh, false);
    EXPECT_NE(want, before) << "the change does not show";
    EXPECT_EQ(picture(*drawn, true), want);
    EXPECT_EQ(picture(*drawn, false), want);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FigureMeshKeptTest,
    ::testing::Values(ChangeCase{"tint",
                                 [](Figure& f) {
                                     f.SetTint(Color{1, 0.2f, 0.2f, 1});
                                 }},
                      ChangeCase{"fade", [](Figure& f) { f.SetAlpha(0.5f); }},
                      ChangeCase{"flip", [](Figure& f) { f.SetFlipX(true); }},
                      ChangeCase{"flash",
                                 [](Figure& f) {
                                     f.Flash(Color{1, 1, 1, 1}, 1);
                                 }},
                      ChangeCase{"flashFading",
                                 [](Figure& f) {
                                     f.Flash(Color{1, 1, 1, 1}, 1);
                                     f.SetTimeScale(0);  // only the flash moves on
                                     f.Advance(0.5f);
                                 }},
                      ChangeCase{"playback", [](Figure& f) { f.Advance(0.25f); }},
                      ChangeCase{"otherAnimation", [](Figure& f) { f.Play("loop", true); }},
                      ChangeCase{"setTime", [](Figure& f) { f.SetTime(0.75f); }},
                      ChangeCase{"stop", [](Figure& f) { f.Stop(); }},
                      ChangeCase{"slot",
                                 [](Figure& f) {
                                     Part plume;
                                     plume.kind = PartKind::Ellipse;
                                     plume.bone = 2;
                                     plume.centre = {0, -60};
                                     f.SetSlotParts("helmet", {plume});
                                 }},
                      ChangeCase{"skin",
                                 [](Figure& f) {
                                     f.SetSkinSource([] {
                                         Part cap;
                                         cap.kind = PartKind::Ellipse;
                                         cap.bone = 2;
                                         cap.radii = {7, 3};
                                         return std::map<std::string, std::vector<Part>>{{"helmet", {cap}}};
                                     });
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// The kept mesh is for one matrix, pixel size and opacity: any other is built for itself.
TEST(FigureMeshKept, OnlyForTheDrawingItWasMadeFor) {
    GameContext ctx{1};
    Figure* fig = ctx.GetScene().CreateNode("f")->AddComponent<Figure>(MakeRig());
    auto top = [&](const Affine& m, float pixelSize, float opacity) {
        DrawList dl;
        dl.SetPixelSize(pixelSize);
        dl.PushAlpha(opacity);
        fig->Draw(dl, m);
        float y = 1e9f, a = 0;
        for (auto& v : dl.Vertices()) y = std::min(y, v.pos.y), a = std::max(a, v.color.a);
        return std::pair<float, float>{y, a};
    };
    const auto here = top(Affine{}, 1, 1);
    EXPECT_NEAR(top(Affine::TRS({0, -100}, 0, {1, 1}), 1, 1).first, here.first - 100, 1e-3f);
    EXPECT_LT(top(Affine{}, 4, 1).first, here.first - 2);  // a wider soft edge
    EXPECT_NEAR(top(Affine{}, 1, 0.5f).second, here.second * 0.5f, 1e-4f);
    EXPECT_EQ(top(Affine{}, 1, 1), here);
}

}  // namespace
}  // namespace lk
