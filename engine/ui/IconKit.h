#pragma once
#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace lk::icons {

// The tools the game paints its icons with: shapes in a 100 x 100 box (y down), a pen that fills
// them with gradients and dark rims, and the meshes the icon registry caches.

inline constexpr float kPi = 3.14159265358979f;
using Poly = std::vector<Vec2>;

inline Color H(uint32_t hex, float a = 1) {
    return Color::RGB(hex, a);
}
inline const Color kShine = H(0xffffff, 0.6f);

// How many segments a curve of n gets at the detail being traced (at least 3).
int Seg(int n);

// ---- polygon helpers ("positive" polygons have a positive shoelace sum) ----
float Cross(Vec2 a, Vec2 b);
float Dot(Vec2 a, Vec2 b);
// Without repeated points, and turned positive.
Poly Clean(Poly p);
// The polygon grown by w: round corners where it turns outwards, mitred where it turns in.
Poly Grow(const Poly& src, float w);
// Sutherland-Hodgman against one half-plane: keeps points where Dot(p, nrm) >= d.
Poly ClipHalf(const Poly& p, Vec2 nrm, float d);
// Clips a polygon to the inside of a convex one.
Poly ClipConvex(Poly subject, const Poly& convex);

// ---- shapes in the 100 x 100 icon box ----
Poly Ellipse(Vec2 c, float rx, float ry, float rotDeg = 0, int n = 40);
Poly Circle(Vec2 c, float r, int n = 40);
Poly RoundRect(float x, float y, float w, float h, float r, int per = 6);
Poly Box(float x, float y, float w, float h);
Poly Capsule(Vec2 a, Vec2 b, float r, int per = 10);
// A star with `points` tips; rotation 0 puts a tip straight up.
Poly Star(Vec2 c, float ro, float ri, int points = 5, float rotDeg = 0);
// A heart about 32 × 30 times s, centred on c, point down.
Poly HeartShape(Vec2 c, float s);
// A thick arc between two radii, from a0 to a1 degrees (0 = right, 90 = down).
Poly ArcBand(Vec2 c, float ro, float ri, float a0, float a1, int n = 16);

// Lines and Bezier curves traced into a polygon.
class Path {
  public:
    Path& M(float x, float y) {
        pts_.push_back({x, y});
        return *this;
    }
    Path& L(float x, float y) { return M(x, y); }
    Path& Q(float cx, float cy, float x, float y, int n = 10) {
        n = Seg(n);
        Vec2 p0 = pts_.back(), c{cx, cy}, p1{x, y};
        for (int i = 1; i <= n; ++i) {
            float t = static_cast<float>(i) / n, u = 1 - t;
            pts_.push_back(p0 * (u * u) + c * (2 * u * t) + p1 * (t * t));
        }
        return *this;
    }
    Path& C(float c1x, float c1y, float c2x, float c2y, float x, float y, int n = 12) {
        n = Seg(n);
        Vec2 p0 = pts_.back(), c1{c1x, c1y}, c2{c2x, c2y}, p1{x, y};
        for (int i = 1; i <= n; ++i) {
            float t = static_cast<float>(i) / n, u = 1 - t;
            pts_.push_back(p0 * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + p1 * (t * t * t));
        }
        return *this;
    }
    operator Poly() const { return pts_; }

  private:
    Poly pts_;
};

Poly Transformed(const Poly& p, const Affine& m);
// Rotation by deg (clockwise) and a scale about a centre.
Affine About(Vec2 c, float deg, float s = 1);

// A cached icon vertex. Fringe vertices sit on the shape's edge with a unit-ish outward extrude;
// drawing pushes them out by one screen pixel, fading to clear, which anti-aliases the edge.
struct SpriteVertex {
    Vec2 pos;
    Color color;
    Vec2 extrude;
};
struct Mesh {
    std::vector<SpriteVertex> v;
    std::vector<uint32_t> i;
};
struct SpriteMesh {
    Mesh full;
    Mesh silhouette;                  // the outline pass alone: one colour, the icon's outer shape
    Mesh fullSmall, silhouetteSmall;  // traced coarser, for icons a few dozen pixels across
};

// The pen that paints one icon.
class Pen {
  public:
    Affine xf;  // applied to every shape handed in

    // A filled polygon with a top-to-bottom gradient and a feathered edge.
    void Fill(const Poly& shape, Color top, Color bottom);
    void Fill(const Poly& shape, Color c) { Fill(shape, c, c); }
    // The dark rim: the shape grown by w, drawn before the fills.
    void Outline(const Poly& shape, float w, Color c);
    void Both(const Poly& shape, Color top, Color bottom, Color rim, float w = 5);

    // Centres the drawing and scales it to a common size, so every icon fills its rect alike.
    SpriteMesh Finish();

  private:
    static void FillInto(Mesh& m, const Poly& p, Color top, Color bottom);
    Mesh mesh_, silhouette_;
};

using Painter = void (*)(Pen&);
// Paints an icon twice, finely and coarsely, into one cached mesh set.
SpriteMesh Paint(Painter paint);

}  // namespace lk::icons
