#include "engine/sdl/SoftRaster.h"

#include "engine/ui/DrawList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace lk {
namespace {

class SoftRasterTest : public ::testing::Test {
  protected:
    SoftRasterTest() { Reset(); }
    ~SoftRasterTest() override { SDL_FreeSurface(s_); }
    void Reset() {
        if (s_) SDL_FreeSurface(s_);
        s_ = SDL_CreateRGBSurfaceWithFormat(0, 200, 200, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s_, nullptr, 0xff000000u);
    }
    uint32_t At(int x, int y) const {
        return static_cast<const uint32_t*>(s_->pixels)[y * (s_->pitch / 4) + x];
    }
    static int R(uint32_t p) { return (p >> 16) & 0xff; }

    SDL_Surface* s_ = nullptr;
    SDL_Rect all_{0, 0, 200, 200};
};

// A translucent disc made of a fan: every covered pixel is blended exactly once, so the disc is
// one even colour with no seams along the spokes.
TEST_F(SoftRasterTest, SharedEdgesAreFilledOnce) {
    std::vector<DrawVertex> v{{{100.3f, 99.7f}, {1, 1, 1, 0.5f}}};
    std::vector<uint32_t> idx;
    const int n = 37;
    for (int i = 0; i < n; ++i) {
        float a = 6.2831853f * i / n;
        v.push_back({{100.3f + std::cos(a) * 80, 99.7f + std::sin(a) * 80}, {1, 1, 1, 0.5f}});
        idx.insert(idx.end(), {0u, static_cast<uint32_t>(1 + i), static_cast<uint32_t>(1 + (i + 1) % n)});
    }
    SoftRaster raster(0);
    raster.DrawTriangles(s_, all_, v.data(), idx.data(), static_cast<int>(idx.size()));
    std::set<int> reds;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (R(At(x, y)) != 0) reds.insert(R(At(x, y)));
    EXPECT_EQ(reds, (std::set<int>{128}));
}

// A rectangle cut into a jittered grid of small triangles, each a pixel or two, every corner
// inside shared by six of them: drawn translucent at several scales, from whole pixels down to
// slivers thinner than one, each pixel whose centre lies inside is blended exactly once (no
// seam drawn twice, no gap) and none outside is touched.
TEST_F(SoftRasterTest, SmallTrianglesSharingEdgesCoverEachPixelOnce) {
    struct Case {
        float cell, jitter, scale;
    } cases[] = {
        {1.3f, 0.45f, 1}, {0.7f, 0.3f, 1}, {2.9f, 1.2f, 1}, {1.3f, 0.45f, 0.37f}, {5.5f, 2.5f, 2.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.cell << " at scale " << c.scale);
        Reset();
        const Vec2 lo{20.25f, 30.75f};
        const int cols = static_cast<int>(130 / c.cell), rows = static_cast<int>(110 / c.cell);
        const Vec2 hi{lo.x + cols * c.cell, lo.y + rows * c.cell};
        std::vector<DrawVertex> v;
        uint32_t seed = 12345;
        auto jitter = [&] {
            seed = seed * 1664525u + 1013904223u;
            // Less than a quarter of a cell, so no corner crosses a neighbouring diagonal.
            return (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f) * 0.44f * c.cell;
        };
        for (int j = 0; j <= rows; ++j)
            for (int i = 0; i <= cols; ++i) {
                Vec2 p{lo.x + i * c.cell, lo.y + j * c.cell};
                if (i > 0 && i < cols) p.x += jitter();  // the rectangle's sides stay straight
                if (j > 0 && j < rows) p.y += jitter();
                v.push_back({p, {1, 1, 1, 0.5f}});
            }
        std::vector<uint32_t> idx;
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < cols; ++i) {
                const uint32_t a = static_cast<uint32_t>(j * (cols + 1) + i), b = a + 1,
                               d = a + static_cast<uint32_t>(cols + 1), e = d + 1;
                // Diagonals both ways, so edges meet at every angle.
                if ((i + j) % 2)
                    idx.insert(idx.end(), {a, b, e, a, e, d});
                else
                    idx.insert(idx.end(), {a, b, d, b, e, d});
            }
        SoftRaster raster(3, 1);  // the bands shared out, so triangles straddle them
        raster.Begin(s_);
        raster.Triangles(all_, v, idx, 0, static_cast<uint32_t>(idx.size()), c.scale, {0, 0});
        raster.Finish();
        int inside = 0, wrong = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                const float cx = x + 0.5f, cy = y + 0.5f;
                const bool in = cx >= lo.x * c.scale + 0.01f && cx < hi.x * c.scale - 0.01f &&
                                cy >= lo.y * c.scale + 0.01f && cy < hi.y * c.scale - 0.01f;
                const bool out = cx < lo.x * c.scale - 0.01f || cx > hi.x * c.scale + 0.01f ||
                                 cy < lo.y * c.scale - 0.01f || cy > hi.y * c.scale + 0.01f;
                if (in) {
                    ++inside;
                    if (R(At(x, y)) != 128) ++wrong;
                } else if (out && At(x, y) != 0xff000000u) {
                    ++wrong;
                }
            }
        EXPECT_GT(inside, 100);
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(SoftRasterTest, ClipsAndInterpolates) {
    // A square from red at the top to blue at the bottom, clipped to its left half.
    std::vector<DrawVertex> v{{{0, 0}, {1, 0, 0, 1}},
                              {{200, 0}, {1, 0, 0, 1}},
                              {{200, 200}, {0, 0, 1, 1}},
                              {{0, 200}, {0, 0, 1, 1}}};
    std::vector<uint32_t> idx{0, 1, 2, 0, 2, 3};
    SoftRaster raster(0);
    raster.DrawTriangles(s_, {0, 0, 100, 200}, v.data(), idx.data(), 6);
    EXPECT_GT(R(At(50, 2)), 240);
    EXPECT_LT(R(At(50, 197)), 15);
    EXPECT_NEAR(R(At(50, 100)), 127, 3);
    EXPECT_EQ(At(150, 100), 0xff000000u);  // outside the clip: untouched
}

TEST_F(SoftRasterTest, WorkersDrawTheSamePixels) {
    std::vector<DrawVertex> v;
    std::vector<uint32_t> idx;
    for (int i = 0; i < 400; ++i) {
        float x = static_cast<float>((i * 37) % 180), y = static_cast<float>((i * 53) % 180);
        uint32_t b = static_cast<uint32_t>(v.size());
        Color c{(i % 7) / 7.0f, (i % 5) / 5.0f, 0.5f, 0.3f + (i % 3) * 0.3f};
        v.push_back({{x, y}, c});
        v.push_back({{x + 25, y + 7}, c.WithAlpha(0.2f)});
        v.push_back({{x + 5, y + 30}, c});
        idx.insert(idx.end(), {b, b + 1, b + 2});
    }
    SoftRaster alone(0), shared(3, 1);  // shared: a helper for every triangle
    alone.DrawTriangles(s_, all_, v.data(), idx.data(), static_cast<int>(idx.size()));
    std::vector<uint32_t> first(static_cast<const uint32_t*>(s_->pixels),
                                static_cast<const uint32_t*>(s_->pixels) + 200 * 200);
    Reset();
    shared.DrawTriangles(s_, all_, v.data(), idx.data(), static_cast<int>(idx.size()));
    std::vector<uint32_t> second(static_cast<const uint32_t*>(s_->pixels),
                                 static_cast<const uint32_t*>(s_->pixels) + 200 * 200);
    EXPECT_TRUE(first == second);
}

TEST_F(SoftRasterTest, OntoAClearLayerKeepsStraightColours) {
    SDL_FillRect(s_, nullptr, 0);
    std::vector<DrawVertex> v{
        {{0, 0}, {1, 0.5f, 0, 0.25f}}, {{200, 0}, {1, 0.5f, 0, 0.25f}}, {{0, 200}, {1, 0.5f, 0, 0.25f}}};
    std::vector<uint32_t> idx{0, 1, 2};
    SoftRaster raster(0);
    raster.DrawTriangles(s_, all_, v.data(), idx.data(), 3, true);
    uint32_t p = At(20, 20);
    EXPECT_NEAR(static_cast<int>(p >> 24), 64, 1);  // alpha
    EXPECT_EQ(R(p), 255);                           // not darkened by the clear pixel under it
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xff), 128, 1);
}

// Triangles with a NaN or far-off corner, or none at all, are left out whole; a sound triangle of
// the same batch is still drawn, and nothing else is touched.
TEST_F(SoftRasterTest, GarbageGeometryIsSkipped) {
    const Color white{1, 1, 1, 1};
    std::vector<DrawVertex> v{{{NAN, 0}, white},  {{1e30f, 5}, white}, {{5, -1e30f}, white},
                              {{10, 10}, white},  {{150, 150}, white}, {{20, 120}, white},
                              {{60, 120}, white}, {{20, 160}, white}};
    // NaN corner; two far corners over the top right of the surface; a point; a sliver with a
    // NaN; then the sound one.
    std::vector<uint32_t> idx{0, 1, 3, 1, 2, 4, 3, 3, 3, 0, 4, 5, 5, 6, 7};
    SoftRaster raster(0);
    raster.DrawTriangles(s_, all_, v.data(), idx.data(), static_cast<int>(idx.size()));
    EXPECT_EQ(R(At(28, 130)), 255) << "the sound triangle is drawn";
    int touched = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const bool inBox = x >= 19 && x <= 61 && y >= 119 && y <= 161;
            if (!inBox && At(x, y) != 0xff000000u) ++touched;
        }
    EXPECT_EQ(touched, 0) << "pixels drawn outside the sound triangle";
}

// A recorded frame: fills, triangles and images, each drawn over what came before it.
class SoftRasterFrameTest : public SoftRasterTest {
  protected:
    // Translucent triangles scattered over the whole surface, across many bands of rows.
    void Scatter(std::vector<DrawVertex>& v, std::vector<uint32_t>& idx, int count) {
        for (int i = 0; i < count; ++i) {
            float x = static_cast<float>((i * 37) % 190), y = static_cast<float>((i * 53) % 190);
            uint32_t b = static_cast<uint32_t>(v.size());
            Color c{(i % 7) / 7.0f, (i % 5) / 5.0f, 0.5f, 0.3f + (i % 3) * 0.3f};
            v.push_back({{x, y}, c});
            v.push_back({{x + 40, y + 9}, c.WithAlpha(0.1f)});
            v.push_back({{x + 3, y + 45}, c});
            idx.insert(idx.end(), {b, b + 1, b + 2});
        }
    }
    std::vector<uint32_t> Pixels() const {
        return {static_cast<const uint32_t*>(s_->pixels),
                static_cast<const uint32_t*>(s_->pixels) + 200 * 200};
    }
    // A 20 x 20 white image, opaque but for a see-through column on its left.
    static SDL_Surface* WhiteImage() {
        SDL_Surface* img = SDL_CreateRGBSurfaceWithFormat(0, 20, 20, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(img, nullptr, 0xffffffffu);
        SDL_Rect clearColumn{0, 0, 1, 20};
        SDL_FillRect(img, &clearColumn, 0x00ffffffu);
        return img;
    }
};

TEST_F(SoftRasterFrameTest, LaterOpsCoverEarlierOnes) {
    std::vector<DrawVertex> v{{{0, 0}, {0, 0, 1, 1}}, {{200, 0}, {0, 0, 1, 1}}, {{0, 200}, {0, 0, 1, 1}}};
    std::vector<uint32_t> idx{0, 1, 2};
    SoftRaster raster(0);
    raster.Begin(s_);
    raster.Fill(all_, 0xffff0000u);
    raster.Triangles(all_, v, idx, 0, 3, 1, {0, 0});
    raster.Fill({10, 10, 5, 5}, 0xff00ff00u);
    EXPECT_EQ(At(120, 120), 0xff000000u);  // nothing is drawn before Finish
    raster.Finish();
    EXPECT_EQ(At(150, 150), 0xffff0000u);  // the fill outside the triangle
    EXPECT_EQ(At(40, 40), 0xff0000ffu);    // the triangle over it
    EXPECT_EQ(At(12, 12), 0xff00ff00u);    // the last fill over both
}

TEST_F(SoftRasterFrameTest, ImagesAreTintedFadedAndClipped) {
    SDL_Surface* img = WhiteImage();
    SoftRaster raster(0);
    raster.Begin(s_);
    raster.Blit(all_, img, 10, 10, SDL_Color{255, 0, 0, 128});
    raster.Blit({100, 100, 10, 10}, img, 95, 95, SDL_Color{0, 255, 0, 255});
    raster.Finish();
    SDL_FreeSurface(img);
    EXPECT_EQ(At(10, 15), 0xff000000u);  // a see-through pixel of the image leaves the target as it was
    EXPECT_NEAR(R(At(15, 15)), 128, 1);  // red, half faded over black
    EXPECT_EQ(At(15, 15) & 0xffff, 0u);
    EXPECT_EQ(At(30, 30), 0xff000000u);  // past the image
    EXPECT_EQ(At(105, 105), 0xff00ff00u);
    EXPECT_EQ(At(97, 97), 0xff000000u);  // inside the image, outside the clip
}

// Vertices may still be added after triangles are recorded (texts' inline icons are): the
// frame reads them where they are at the end.
TEST_F(SoftRasterFrameTest, VectorsMayGrowUntilFinish) {
    std::vector<DrawVertex> v{{{0, 0}, {1, 1, 1, 1}}, {{100, 0}, {1, 1, 1, 1}}, {{0, 100}, {1, 1, 1, 1}}};
    std::vector<uint32_t> idx{0, 1, 2};
    v.shrink_to_fit();
    SoftRaster raster(0);
    raster.Begin(s_);
    raster.Triangles(all_, v, idx, 0, 3, 1, {0, 0});
    for (int i = 0; i < 1000; ++i) v.push_back({{0, 0}, {0, 0, 0, 1}});  // moves the vertices
    raster.Finish();
    EXPECT_EQ(At(20, 20), 0xffffffffu);
}

// However many workers share the bands, every pixel comes out the same.
TEST_F(SoftRasterFrameTest, WorkersDrawTheSameFrame) {
    std::vector<DrawVertex> v;
    std::vector<uint32_t> idx;
    Scatter(v, idx, 600);
    SDL_Surface* img = WhiteImage();
    auto frame = [&](SoftRaster& raster) {
        Reset();
        raster.Begin(s_);
        raster.Fill(all_, 0xff204060u);
        raster.Triangles(all_, v, idx, 0, 900, 1, {0, 0});
        raster.Blit({0, 0, 120, 200}, img, 90, 40, SDL_Color{255, 200, 0, 180});
        raster.Triangles({30, 30, 150, 140}, v, idx, 900, static_cast<uint32_t>(idx.size()) - 900, 0.9f,
                         {8, 5});
        raster.Finish();
        return Pixels();
    };
    SoftRaster alone(0), shared(3, 1);  // shared: a helper for every triangle
    EXPECT_TRUE(frame(alone) == frame(shared));
    SDL_FreeSurface(img);
}

}  // namespace
}  // namespace lk
