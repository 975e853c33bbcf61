/*
 * Builds small scenes by hand and checks the DrawList made from them: command order, vertex
 * positions and colours, text boxes and clips. The fixture creates the nodes, refills one shared
 * list, and boils its triangles down to areas, bounds and centres that a test can compare.
 * Coordinates are canvas pixels with y growing downward, and a node's position is its centre,
 * relative to its parent. The last tests compare whole lists, where meshes made ahead or kept
 * between frames must match a plain build exactly.
 */
#include "engine/ui/SceneDraw.h"

#include "engine/anim/Skeleton.h"

#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Widgets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <thread>

namespace lk {
namespace {

// Each test gets its own context and list, so nodes and kept meshes do not carry over from one
// test to the next. Within a test they do, which is why loops over cases clear the scene first.
class SceneDrawTest : public ::testing::Test {
  protected:
    // At scale 1 a canvas pixel is a window pixel, which keeps the soft edge about one unit wide
    // in the checks below.
    SceneDrawTest() { ctx.screen.scale = 1; }

    // Without a parent the node goes to the top level of the scene. Siblings are drawn in the
    // order they are made here.
    Node* Make(const char* name, Vec2 pos, Vec2 size, Node* parent = nullptr) {
        Node* n = ctx.GetScene().CreateNode(name, parent);
        n->position = pos;
        n->size = size;
        return n;
    }
    Image* AddImage(Node* n, Color c = colors::White, Shape s = Shape::Rect) {
        auto* i = n->AddComponent<Image>();
        i->color = c;
        i->shape = s;
        return i;
    }
    // Returns the fixture's own list, so the next Build overwrites what an earlier reference
    // shows. Take the measurements from one build before starting another.
    const DrawList& Build() {
        BuildDrawList(ctx, dl);
        return dl;
    }
    // Area covered, alpha-weighted, by the triangles of the list (or of one mesh command).
    static float Area(const DrawList& d, int command = -1) {
        // Triangles that overlap are counted more than once, so this suits comparing two builds of
        // the same image better than measuring a shape exactly.
        float area = 0;
        const auto& v = d.Vertices();
        const auto& ix = d.Indices();
        // A negative command takes in the whole list; otherwise only the index range of that
        // command is summed.
        size_t from = 0, to = ix.size();
        if (command >= 0) {
            from = d.Commands()[command].firstIndex;
            to = from + d.Commands()[command].indexCount;
        }
        for (size_t t = from; t + 2 < to; t += 3) {
            const DrawVertex &a = v[ix[t]], &b = v[ix[t + 1]], &c = v[ix[t + 2]];
            float cross =
                (b.pos.x - a.pos.x) * (c.pos.y - a.pos.y) - (b.pos.y - a.pos.y) * (c.pos.x - a.pos.x);
            // The cross product is twice the triangle's area, and its sign depends on the winding,
            // hence fabs. The mean of the three alphas weights it, so a half transparent triangle
            // counts half.
            area += std::fabs(cross) / 2 * (a.color.a + b.color.a + c.color.a) / 3;
        }
        return area;
    }
    // Goes by the indices, so a vertex that no triangle uses has no effect. An empty list leaves
    // the start values in place and gives a meaningless negative size, so something must have been
    // drawn.
    static Rect Bounds(const DrawList& d) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (auto i : d.Indices()) {
            Vec2 p = d.Vertices()[i].pos;
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
    // The same, over the vertices that are not the fading edge.
    static Rect SolidBounds(const DrawList& d) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (auto i : d.Indices()) {
            const DrawVertex& v = d.Vertices()[i];
            // The soft edge fades towards alpha 0, so this drops its outer vertices. An image that
            // is itself less than half opaque would be skipped entirely.
            if (v.color.a < 0.5f) continue;
            x0 = std::min(x0, v.pos.x), y0 = std::min(y0, v.pos.y);
            x1 = std::max(x1, v.pos.x), y1 = std::max(y1, v.pos.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
    // An average of vertices, each counted once per index that uses it, and not the true centre of
    // the area. That is enough to tell on which side of a point a shape lies.
    static Vec2 Centroid(const DrawList& d) {
        Vec2 sum;
        float w = 0;
        for (auto i : d.Indices()) {
            const DrawVertex& v = d.Vertices()[i];
            sum += v.pos * v.color.a;
            w += v.color.a;
        }
        // With no visible vertex the weight is 0, and the origin is returned instead of dividing
        // by it.
        return w > 0 ? sum / w : Vec2{};
    }

    GameContext ctx;
    DrawList dl;
};

TEST_F(SceneDrawTest, ParentsBeforeChildrenAndSiblingsInOrder) {
    Node* a = Make("a", {100, 100}, {50, 50});
    AddImage(a, Color::RGB(0xff0000));
    Node* label = Make("label", {0, 0}, {200, 60}, a);
    label->AddComponent<Text>()->text = "Hi";
    Node* c = Make("c", {500, 500}, {50, 50});
    AddImage(c, Color::RGB(0x0000ff));

    const DrawList& d = Build();
    // The label belongs to a, so its text comes after a's square and before c's.
    ASSERT_EQ(d.Commands().size(), 3u);
    EXPECT_EQ(d.Commands()[0].kind, DrawList::Command::Mesh);
    EXPECT_EQ(d.Commands()[1].kind, DrawList::Command::Text);
    EXPECT_EQ(d.Commands()[2].kind, DrawList::Command::Mesh);
    // The first mesh is a's red square, the last c's blue one.
    const DrawVertex& first = d.Vertices()[d.Indices()[d.Commands()[0].firstIndex]];
    // The x checks below tell the squares apart: a's spans 75 to 125 and c's 475 to 525.
    const DrawVertex& last = d.Vertices()[d.Indices()[d.Commands()[2].firstIndex]];
    EXPECT_NEAR(first.color.r, 1, 1e-3f);
    EXPECT_NEAR(last.color.b, 1, 1e-3f);
    EXPECT_LT(first.pos.x, 200);
    EXPECT_GT(last.pos.x, 400);
}

TEST_F(SceneDrawTest, TextGetsTheNodesWorldRectAndScale) {
    Node* parent = Make("p", {0, 0}, {0, 0});
    parent->scale = {2, 2};
    // The parent doubles everything, so the centre lands at (200, 200) and the size becomes 400 by
    // 200. The box therefore starts at x 0 and y 100.
    Node* n = Make("t", {100, 100}, {200, 100}, parent);
    auto* t = n->AddComponent<Text>();
    t->text = "<b>Gold</b>";
    t->fontSize = 48;
    t->hAlign = HAlign::Right;
    t->maxVisibleCharacters = 3;
    const DrawList& d = Build();
    ASSERT_EQ(d.Texts().size(), 1u);
    const TextCommand& cmd = d.Texts()[0];
    EXPECT_FLOAT_EQ(cmd.box.x, 0);
    EXPECT_FLOAT_EQ(cmd.box.y, 100);
    EXPECT_FLOAT_EQ(cmd.box.w, 400);
    EXPECT_FLOAT_EQ(cmd.box.h, 200);
    EXPECT_FLOAT_EQ(cmd.scale.x, 2);
    // The font size is passed on unscaled; the factor of 2 travels separately in scale.
    EXPECT_FLOAT_EQ(cmd.fontSize, 48);
    EXPECT_EQ(cmd.hAlign, 2);
    EXPECT_EQ(cmd.maxVisibleCharacters, 3);
}

TEST_F(SceneDrawTest, HiddenSubtreesAddNothing) {
    struct Case {
        const char* name;
        void (*hide)(Node* top);
    };
    const Case cases[] = {
        {"inactive", [](Node* top) { top->SetActive(false); }},
        {"group at alpha 0", [](Node* top) { top->AddComponent<Group>()->alpha = 0; }},
        {"destroyed", [](Node* top) { top->Destroy(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case without the nodes of the one before.
        ctx.GetScene().Clear();
        Node* top = Make("top", {100, 100}, {80, 80});
        // The shadow, the star and the text below give the subtree several kinds of drawing, and
        // none of them may slip through.
        AddImage(top)->shadow = 10;
        Node* child = Make("child", {0, 0}, {80, 80}, top);
        AddImage(child, colors::Gold, Shape::Star);
        child->AddComponent<Text>()->text = "hidden";
        // Hiding comes after the whole subtree is built and right before the list is made, so it
        // has to work without a frame passing in between.
        c.hide(top);
        const DrawList& d = Build();
        EXPECT_TRUE(d.Commands().empty());
        EXPECT_TRUE(d.Vertices().empty());
    }
}

TEST_F(SceneDrawTest, DisabledImagesDrawNothing) {
    Node* n = Make("n", {100, 100}, {80, 80});
    AddImage(n)->SetEnabled(false);
    EXPECT_TRUE(Build().Commands().empty());
}

TEST_F(SceneDrawTest, GroupsMultiplyOpacity) {
    Node* outer = Make("outer", {0, 0}, {0, 0});
    outer->AddComponent<Group>()->alpha = 0.5f;
    Node* inner = Make("inner", {0, 0}, {0, 0}, outer);
    inner->AddComponent<Group>()->alpha = 0.5f;
    Node* img = Make("img", {100, 100}, {50, 50}, inner);
    // The opacities multiply down the tree: 0.5 * 0.5 * 0.8 = 0.2.
    AddImage(img, Color{1, 1, 1, 0.8f});
    Node* after = Make("after", {300, 100}, {50, 50});
    AddImage(after);
    const DrawList& d = Build();
    float maxInner = 0, maxAfter = 0;
    for (auto& v : d.Vertices()) {
        // The image in the groups ends near x 125 and the one after them starts near 275, so 200
        // separates their vertices.
        float& m = v.pos.x < 200 ? maxInner : maxAfter;
        m = std::max(m, v.color.a);
    }
    EXPECT_NEAR(maxInner, 0.2f, 1e-3f);
    EXPECT_NEAR(maxAfter, 1.0f, 1e-3f);  // the groups' opacity ends with their subtree
}

TEST_F(SceneDrawTest, MaskClipsChildrenToItsRect) {
    Node* view = Make("view", {200, 300}, {100, 60});
    AddImage(view);
    view->AddComponent<Mask>();
    // The content is centred at y 340 and spans 240 to 440, past the view's 270 to 330 on both
    // sides, so it really needs cutting.
    Node* content = Make("content", {0, 40}, {100, 200}, view);
    AddImage(content, colors::Gem);
    Node* next = Make("next", {600, 300}, {10, 10});
    AddImage(next);
    const DrawList& d = Build();
    ASSERT_EQ(d.Commands().size(), 3u);
    EXPECT_EQ(d.Commands()[0].clipIndex, -1);  // the mask's own image is not cut
    // An ASSERT, because the index is used on the next line and -1 stands for no clip.
    ASSERT_GE(d.Commands()[1].clipIndex, 0);
    const Rect& clip = d.Clips()[d.Commands()[1].clipIndex];
    // The view's own rect: 200 - 50 = 150 and 300 - 30 = 270.
    EXPECT_FLOAT_EQ(clip.x, 150);
    EXPECT_FLOAT_EQ(clip.y, 270);
    EXPECT_FLOAT_EQ(clip.w, 100);
    EXPECT_FLOAT_EQ(clip.h, 60);
    // The clip ends with the mask's subtree, so a later sibling is drawn whole.
    EXPECT_EQ(d.Commands()[2].clipIndex, -1);
}

// Draws nothing; it records the matrix and opacity in force when its turn comes, and how often it
// is called.
struct Probe : Component, IDrawable {
    void Draw(DrawList& dl, const Affine& world) override {
        seen = world;
        alpha = dl.Alpha();
        ++calls;
    }
    Affine seen;
    float alpha = 0;
    int calls = 0;
};

TEST_F(SceneDrawTest, DrawablesGetTheirWorldMatrixAndOpacity) {
    Node* parent = Make("p", {100, 50}, {0, 0});
    parent->scale = {2, 2};
    parent->AddComponent<Group>()->alpha = 0.5f;
    Node* n = Make("n", {10, 20}, {0, 0}, parent);
    auto* probe = n->AddComponent<Probe>();
    Build();
    EXPECT_EQ(probe->calls, 1);
    // The node's origin on the canvas: 100 + 2 * 10 = 120 and 50 + 2 * 20 = 90.
    Vec2 p = probe->seen.Apply({0, 0});
    EXPECT_FLOAT_EQ(p.x, 120);
    EXPECT_FLOAT_EQ(p.y, 90);
    EXPECT_FLOAT_EQ(probe->seen.Scale().x, 2);
    EXPECT_FLOAT_EQ(probe->alpha, 0.5f);
}

TEST_F(SceneDrawTest, FillAmountCutsTheShape) {
    struct Case {
        FillMethod method;
        bool fromEnd;
        Shape shape;
        Vec2 towards;  // where the kept half lies, from the centre
    };
    const Case cases[] = {
        {FillMethod::Horizontal, false, Shape::RoundedRect, {-1, 0}},
        {FillMethod::Horizontal, true, Shape::Rect, {1, 0}},
        {FillMethod::Vertical, false, Shape::Capsule, {0, 1}},
        {FillMethod::Vertical, true, Shape::Rect, {0, -1}},
        {FillMethod::Radial360, false, Shape::Circle, {1, 0}},
        {FillMethod::Radial360, true, Shape::Circle, {-1, 0}},
    };
    const Vec2 centre{400, 400};
    for (const Case& c : cases) {
        // Gives each combination of method and direction its own number in a failure message.
        SCOPED_TRACE(static_cast<int>(c.method) * 10 + c.fromEnd);
        ctx.GetScene().Clear();
        Node* n = Make("bar", centre, {200, 200});
        Image* img = AddImage(n, Color::RGB(0x80ff80), c.shape);
        img->fillMethod = c.method;
        img->fillFromEnd = c.fromEnd;
        // The same shape filled completely is the reference, so no formula for the area of each
        // shape is needed.
        img->fillAmount = 1;
        float full = Area(Build());
        img->fillAmount = 0.5f;
        float half = Area(Build());
        EXPECT_NEAR(half / full, 0.5f, 0.03f);
        // The list still holds the half-filled image, since the build just above wrote it.
        Vec2 off = Centroid(dl) - centre;
        // The dot product measures how far the centre of what is left has moved in the expected
        // direction. Since y grows downward, {0, 1} means that a vertical fill keeps the bottom
        // half.
        EXPECT_GT(off.x * c.towards.x + off.y * c.towards.y, 20);
        img->fillAmount = 0;
        // An amount of 0 must leave no triangles at all, not even a soft edge.
        EXPECT_TRUE(Build().Indices().empty());
    }
}

TEST_F(SceneDrawTest, RadialFillSweepsClockwiseFromTheTop) {
    Node* n = Make("cd", {400, 400}, {200, 200});
    Image* img = AddImage(n, colors::White, Shape::Circle);
    img->fillMethod = FillMethod::Radial360;
    img->fillAmount = 0.25f;
    Rect b = Bounds(Build());
    // A quarter from twelve o'clock to three: the upper right quadrant.
    EXPECT_NEAR(b.x, 400, 1.5f);
    // The bottom of the quarter lies at the circle's centre height and its right side at 400 + 100
    // = 500. The tolerance leaves room for the soft edge.
    EXPECT_NEAR(b.y + b.h, 400, 1.5f);
    EXPECT_NEAR(b.x + b.w, 500, 1.5f);
}

TEST_F(SceneDrawTest, ShadowFallsDownAndRight) {
    Node* n = Make("tile", {400, 400}, {200, 200});
    Image* img = AddImage(n, colors::White, Shape::RoundedRect);
    Rect plain = Bounds(Build());
    img->shadow = 20;
    // The bounds take in the faint outer vertices too, so they show the shadow's full reach.
    Rect shadowed = Bounds(Build());
    // Soft on every side, but it reaches much further right and down than left and up.
    float right = shadowed.x + shadowed.w - (plain.x + plain.w), left = plain.x - shadowed.x;
    float down = shadowed.y + shadowed.h - (plain.y + plain.h), up = plain.y - shadowed.y;
    EXPECT_GT(right, left + 5);
    EXPECT_GT(down, up + 10);
}

TEST_F(SceneDrawTest, GradientAndOutline) {
    Node* n = Make("tile", {400, 400}, {200, 200});
    Image* img = AddImage(n, Color::RGB(0xffffff), Shape::Rect);
    // The image's own colour stays at the top and blends into this one at the bottom.
    img->gradientBottom = Color{0.5f, 0.5f, 0.5f, 1};
    Build();
    float topMost = 1e9f, bottomMost = -1e9f;
    Color top, bottom;
    for (auto& v : dl.Vertices()) {
        // Vertices of the soft edge lie further out than the solid ones and would otherwise be
        // picked as the topmost and bottommost.
        if (v.color.a < 0.99f) continue;
        if (v.pos.y < topMost) topMost = v.pos.y, top = v.color;
        if (v.pos.y > bottomMost) bottomMost = v.pos.y, bottom = v.color;
    }
    EXPECT_NEAR(top.r, 1, 1e-3f);
    EXPECT_NEAR(bottom.r, 0.5f, 1e-3f);

    img->outlineColor = Color::RGB(0x102030);
    img->outlineWidth = 8;
    Build();
    // Looks for a solid vertex in the outline's blue close to the right edge at 500; the white to
    // grey gradient has no such blue there.
    bool rim = false;
    for (auto& v : dl.Vertices())
        if (std::fabs(v.color.b - 0x30 / 255.0f) < 1e-3f && v.color.a > 0.99f && v.pos.x > 495) rim = true;
    EXPECT_TRUE(rim);
}

TEST_F(SceneDrawTest, EveryShapeStaysInsideItsRect) {
    for (Shape s : {Shape::Rect, Shape::RoundedRect, Shape::Circle, Shape::Capsule, Shape::Diamond,
                    Shape::Triangle, Shape::Star, Shape::Heart}) {
        SCOPED_TRACE(static_cast<int>(s));
        ctx.GetScene().Clear();
        Node* n = Make("s", {400, 400}, {160, 120});
        AddImage(n, colors::White, s);
        // The node covers x 320 to 480 and y 340 to 460. Only the solid part has to keep strictly
        // within that.
        Rect b = SolidBounds(Build());
        EXPECT_GT(b.x, 320 - 0.01f);
        EXPECT_LT(b.x + b.w, 480 + 0.01f);
        EXPECT_GT(b.y, 340 - 0.01f);
        EXPECT_LT(b.y + b.h, 460 + 0.01f);
        EXPECT_GT(b.w, 150);  // and fills it
        EXPECT_GT(b.h, 110);
        Rect all = Bounds(dl);  // the feathered edge stays within a few pixels
        EXPECT_GT(all.x, 320 - 3.0f);
        EXPECT_LT(all.y + all.h, 460 + 3.0f);
        // A low bound, since a star covers much less of its rect than a rectangle does.
        EXPECT_GT(Area(dl), 0.35f * 160 * 120);
    }
}

TEST_F(SceneDrawTest, SpriteImagesDrawTheIconAndUnknownNamesFallBackOnce) {
    Node* icon = Make("icon", {200, 200}, {100, 100});
    Image* img = AddImage(icon);
    img->sprite = "coin";
    Rect b = Bounds(Build());
    // The icon has to fill most of its 100 pixels, and the upper limit leaves a little room for
    // the soft edge.
    EXPECT_GT(b.w, 80);
    EXPECT_LT(b.w, 103);

    img->sprite = "no-such-icon";
    Node* other = Make("other", {400, 200}, {100, 100});
    // Two images share the unknown name and the scene is built twice, yet a single warning is
    // expected: it is given once per name, not per image or frame.
    AddImage(other)->sprite = "no-such-icon";
    auto sink = std::make_shared<CapturingSink>();
    ctx.log.AddSink(sink);
    Build();
    Build();
    EXPECT_FALSE(dl.Indices().empty());  // the shape stands in
    EXPECT_EQ(sink->Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(sink->Contains("no-such-icon"));
}

TEST_F(SceneDrawTest, PartlyFilledIcons) {
    Node* icon = Make("icon", {200, 200}, {100, 100});
    Image* img = AddImage(icon);
    img->sprite = "gem";
    img->fillMethod = FillMethod::Vertical;
    // Measured before fillAmount is touched, so the whole icon is drawn.
    float full = Area(Build());
    img->fillAmount = 0.3f;
    float part = Area(Build());
    // Looser than 0.3, because the share of the area depends on how wide the icon is at that
    // height.
    EXPECT_LT(part, full * 0.6f);
    // The icon spans about 150 to 250, and its lowest 30 percent starts near 220, below the centre
    // at 200.
    EXPECT_GT(Bounds(dl).y, 200);  // only the bottom part remains
}

TEST_F(SceneDrawTest, EdgesFeatherByAboutOneScreenPixel) {
    Node* n = Make("sq", {400, 400}, {100, 100});
    AddImage(n);
    ctx.screen.scale = 0.5f;  // one window pixel is two canvas pixels
    Rect b = Bounds(Build());
    // Two canvas pixels of soft edge on each side: 100 + 2 + 2 = 104.
    EXPECT_NEAR(b.w, 104, 0.5f);
    EXPECT_FLOAT_EQ(dl.PixelSize(), 2);
}

// Figures may have their meshes made ahead, on other threads and in any order: the list is the
// same as drawn one by one.
TEST_F(SceneDrawTest, MeshesMadeAheadGiveTheSameList) {
    // One bone carrying one outlined ellipse is enough to give each figure a mesh to make.
    auto rig = std::make_shared<SkeletonData>();
    rig->bones.push_back({"root", -1, {0, 0}, 0, {1, 1}, 0});
    Part body;
    body.kind = PartKind::Ellipse;
    body.radii = {40, 30};
    body.fill = Color{0.3f, 0.6f, 0.9f, 1};
    body.outlineColor = Color{0, 0, 0, 1};
    body.outlineWidth = 3;
    rig->parts.push_back(body);
    // Every second figure goes under this group, so meshes made ahead must also come out with the
    // right opacity.
    Node* faded = Make("faded", {0, 0}, {10, 10});
    faded->AddComponent<Group>()->alpha = 0.5f;
    for (int i = 0; i < 6; ++i) {
        Node* n = Make("figure", {100.0f + 150 * i, 300.0f + 40 * i}, {10, 10}, i % 2 ? faded : nullptr);
        n->rotation = 12.0f * i;
        n->AddComponent<Figure>(rig);
        // Tiles stand between the figures in the scene, so a mesh put in the wrong place would
        // change the order of vertices and indices.
        AddImage(Make("tile", {100.0f + 150 * i, 600}, {80, 80}));
    }
    // Copies the values out, because the builds below reuse the list they came from.
    auto snapshot = [](const DrawList& d) {
        std::vector<float> out;
        for (auto& v : d.Vertices()) out.insert(out.end(), {v.pos.x, v.pos.y, v.color.r, v.color.a});
        for (auto i : d.Indices()) out.push_back(static_cast<float>(i));
        return out;
    };
    const std::vector<float> oneByOne = snapshot(Build());
    // Runs the jobs last to first, which shows up any job that relies on an earlier one.
    ParallelFor backwards = [](int n, const std::function<void(int)>& job) {
        for (int i = n - 1; i >= 0; --i) job(i);
    };
    ParallelFor twoThreads = [](int n, const std::function<void(int)>& job) {
        // The extra thread takes the even jobs while the calling one does the odd ones, so two
        // figures may be worked on at the same time.
        std::thread other([&] {
            for (int i = 0; i < n; i += 2) job(i);
        });
        for (int i = 1; i < n; i += 2) job(i);
        // A runner may return only when all its jobs are done, because the list is put together
        // from their results.
        other.join();
    };
    for (const ParallelFor* runner : {&backwards, &twoThreads}) {
        BuildDrawList(ctx, dl, *runner);
        // Compared exactly, without tolerance: the same computation has to give the same floats
        // whichever thread ran it.
        EXPECT_EQ(snapshot(dl), oneByOne);
    }
}

// Shape meshes are kept from frame to frame; whatever changes an image must show in the next
// frame exactly as if it had been drawn from scratch.
struct ImageChange {
    const char* name;
    std::function<void(Node&, Image&)> apply;
};

// GoogleTest picks this up through the argument's namespace and prints the name instead of the raw
// bytes of the parameter.
void PrintTo(const ImageChange& c, std::ostream* os) {
    *os << c.name;
}

class SceneDrawKeptMeshTest : public SceneDrawTest, public ::testing::WithParamInterface<ImageChange> {};

TEST_P(SceneDrawKeptMeshTest, AChangeRedrawsLikeAFreshImage) {
    // Prepares both contexts in the same way, so any difference in the lists comes from what was
    // kept and not from the scene.
    auto setUp = [](GameContext& c) {
        c.screen.scale = 1;
        Node* n = c.GetScene().CreateNode("tile");
        n->position = {400, 400};
        n->size = {200, 120};
        auto* img = n->AddComponent<Image>();
        img->color = Color::RGB(0x40a060);
        img->shadow = 12;
        return std::pair<Node*, Image*>{n, img};
    };
    auto [n, img] = setUp(ctx);
    Build();
    Build();  // the second frame draws from what the first kept
    // Changes the image after its mesh has been kept; a mesh reused wrongly would show up in the
    // next build.
    GetParam().apply(*n, *img);
    const DrawList& kept = Build();
    // This context has never drawn anything, so the same change is built here with nothing kept
    // from before.
    GameContext other;
    auto [n2, img2] = setUp(other);
    GetParam().apply(*n2, *img2);
    DrawList fresh;
    BuildDrawList(other, fresh);
    // The sizes must agree before the loop uses one index for both lists.
    ASSERT_EQ(kept.Vertices().size(), fresh.Vertices().size());
    ASSERT_EQ(kept.Indices(), fresh.Indices());
    for (size_t i = 0; i < kept.Vertices().size(); ++i) {
        // Exact equality again: a kept mesh may not differ from a new one even by rounding.
        EXPECT_EQ(kept.Vertices()[i].pos, fresh.Vertices()[i].pos) << i;
        EXPECT_EQ(kept.Vertices()[i].color, fresh.Vertices()[i].color) << i;
    }
}

// The first case changes nothing and so checks plain reuse. The names also become part of the test
// names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Changes, SceneDrawKeptMeshTest,
    ::testing::Values(ImageChange{"nothing", [](Node&, Image&) {}},
                      ImageChange{"colour", [](Node&, Image& i) { i.color = Color::RGB(0xa04060); }},
                      ImageChange{"size",
                                  [](Node& n, Image&) {
                                      n.size = {260, 90};
                                  }},
                      ImageChange{"moved",
                                  [](Node& n, Image&) {
                                      // Moving, scaling and turning touch only the node and leave
                                      // the image's fields as they were, so comparing those fields
                                      // alone would miss these changes.
                                      n.position = {300, 700};
                                  }},
                      ImageChange{"scaled",
                                  [](Node& n, Image&) {
                                      n.scale = {1.4f, 1.4f};
                                  }},
                      ImageChange{"turned", [](Node& n, Image&) { n.rotation = 30; }},
                      ImageChange{"shape", [](Node&, Image& i) { i.shape = Shape::Circle; }},
                      ImageChange{"corners", [](Node&, Image& i) { i.cornerRadius = 50; }},
                      ImageChange{"shadow", [](Node&, Image& i) { i.shadow = 30; }},
                      ImageChange{"outline",
                                  [](Node&, Image& i) {
                                      i.outlineWidth = 6;
                                      // Width and colour are changed together, so the new mesh
                                      // needs both the added rim and its colour.
                                      i.outlineColor = Color::RGB(0x202020);
                                  }},
                      ImageChange{"gradient",
                                  [](Node&, Image& i) {
                                      i.gradientBottom = Color{0.5f, 0.5f, 0.5f, 1};
                                  }},
                      ImageChange{"translucent", [](Node&, Image& i) { i.color = i.color.WithAlpha(0.5f); }},
                      ImageChange{"fill",
                                  [](Node&, Image& i) {
                                      i.fillMethod = FillMethod::Radial360;
                                      i.fillAmount = 0.4f;
                                  }}),
    [](const ::testing::TestParamInfo<ImageChange>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lk
