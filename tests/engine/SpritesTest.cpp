#include "engine/ui/Sprites.h"

#include "engine/ui/DrawList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace lk {
namespace {

using namespace icons;

// Icons of the test's own: the registry knows nothing of the game's.
void Disc(Pen& p) {
    p.Both(Circle({50, 50}, 40), H(0xffffff), H(0x808080), H(0x000000));
}
void Bar(Pen& p) {
    p.Fill(Box(10, 40, 80, 20), H(0xff0000));
}
void Empty(Pen&) {}
std::atomic<int> ringsPainted{0};
void Ring(Pen& p) {
    ++ringsPainted;
    p.Both(Circle({50, 50}, 45), H(0x40c0ff), H(0x2060a0), H(0x101010));
    p.Fill(Circle({50, 50}, 20), H(0xffffff));
}

Rect Bounds(const DrawList& d) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (auto i : d.Indices()) {
        Vec2 p = d.Vertices()[i].pos;
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

TEST(SpriteRegistry, RegisteredIconsDrawByNameAndAKnownNameKeepsItsFirstDrawing) {
    RegisterSprites({{"test.disc", Disc}, {"test.bar", Bar}});
    RegisterSprites({{"test.disc", Bar}, {"test.empty", Empty}});
    EXPECT_TRUE(HasSprite("test.disc"));
    EXPECT_TRUE(HasSprite("test.empty"));
    EXPECT_FALSE(HasSprite("test.none"));
    const auto& names = SpriteNames();
    const auto disc = std::find(names.begin(), names.end(), "test.disc");
    ASSERT_NE(disc, names.end());
    EXPECT_EQ(std::count(names.begin(), names.end(), "test.disc"), 1);
    EXPECT_EQ(*(disc + 1), "test.bar");  // in the order registered

    // Still the round drawing: it fills its square, where the bar would be a fifth as tall.
    DrawList dl;
    ASSERT_TRUE(DrawSprite(dl, "test.disc", Affine{}, {0, 0, 100, 100}, colors::White));
    const Rect b = Bounds(dl);
    EXPECT_NEAR(b.w, b.h, 1.5f);
    EXPECT_NEAR(b.x + b.w / 2, 50, 1.0f);

    DrawList none;
    EXPECT_TRUE(DrawSprite(none, "test.empty", Affine{}, {0, 0, 50, 50}, colors::White));
    EXPECT_FALSE(DrawSprite(none, "test.none", Affine{}, {0, 0, 50, 50}, colors::White));
    EXPECT_FALSE(DrawSpriteSilhouette(none, "test.none", Affine{}, {0, 0, 50, 50}, colors::Black));
    EXPECT_TRUE(none.Indices().empty());
}

TEST(SpriteRegistry, DrawingSmallUsesTheCoarserTracing) {
    RegisterSprites({{"test.disc", Disc}});
    DrawList big, small;
    DrawSprite(big, "test.disc", Affine{}, {0, 0, 200, 200}, colors::White);
    DrawSprite(small, "test.disc", Affine{}, {0, 0, 30, 30}, colors::White);
    EXPECT_LT(small.Vertices().size(), big.Vertices().size());
}

}  // namespace
}  // namespace lk

namespace lk {
namespace {

// Icons are painted when first drawn, not when registered: the first draw, from however many
// threads at once, paints once and draws what painting at registration drew.
TEST(SpriteRegistry, AnIconIsPaintedOnItsFirstDrawOnceOnAnyThread) {
    RegisterSprites({{"test.ring", Ring}});
    EXPECT_TRUE(HasSprite("test.ring"));
    EXPECT_EQ(ringsPainted, 0);
    std::vector<DrawList> lists(4);
    std::vector<std::thread> threads;
    for (DrawList& dl : lists)
        threads.emplace_back([&dl] {
            DrawSprite(dl, "test.ring", Affine{}, {0, 0, 200, 200}, colors::White);
        });
    for (auto& t : threads) t.join();
    const int byTheDraws = ringsPainted;
    EXPECT_GT(byTheDraws, 0);
    const SpriteMesh painted = Paint(Ring);
    EXPECT_EQ(ringsPainted, 2 * byTheDraws);  // the four draws painted it once between them
    ASSERT_FALSE(painted.full.i.empty());
    for (const DrawList& dl : lists) {
        ASSERT_EQ(dl.Indices().size(), painted.full.i.size());
        ASSERT_EQ(dl.Vertices().size(), painted.full.v.size());
        for (size_t k = 0; k < dl.Vertices().size(); ++k) {
            EXPECT_EQ(dl.Vertices()[k].pos.x, lists[0].Vertices()[k].pos.x);
            EXPECT_EQ(dl.Vertices()[k].pos.y, lists[0].Vertices()[k].pos.y);
        }
    }
}

}  // namespace
}  // namespace lk
