/*
 * Builds icons as triangle meshes on the CPU. Shape functions return point lists, and a Pen
 * transforms them, cleans them, cuts them into triangles and appends them to its meshes with a
 * gradient and a fading fringe. Growing, clipping and filling rely on Clean having turned the
 * polygon positive, since that decides which side of an edge is outside. Paint runs a painter at
 * two levels of detail, which the curves read through a thread-local factor, and Finish scales
 * each result to a common size.
 */
#include "engine/ui/IconKit.h"

#include <algorithm>
#include <cmath>

namespace lk::icons {

namespace {
// How finely curves are traced while an icon is being built: 1 for the detailed version, less
// for the one drawn small (fewer triangles, same look at that size).
thread_local float tDetail = 1;
}  // namespace

// A circle of 40 gets 40 segments at detail 1 and 20 at 0.5. The floor of 3 keeps a closed curve
// from collapsing into a line.
int Seg(int n) {
    return std::max(3, static_cast<int>(std::lround(n * tDetail)));
}

// ---- polygon helpers (y down; "positive" polygons have a positive shoelace sum) ----

float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}
float Dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

// With y down, a positive sum means the points run clockwise on screen: (0,0), (1,0), (1,1) gives
// +0.5.
static float SignedArea(const Poly& p) {
    float s = 0;
    for (size_t i = 0; i < p.size(); ++i) s += Cross(p[i], p[(i + 1) % p.size()]);
    return s * 0.5f;
}

// Points within 1e-3 of the last one kept are dropped, and so are closing points that repeat the
// first, because a zero-length edge has no usable normal. The result may have fewer than 3 points,
// so callers must check.
Poly Clean(Poly p) {
    Poly out;
    for (auto& q : p)
        if (out.empty() || Vec2::Distance(out.back(), q) > 1e-3f) out.push_back(q);
    while (out.size() > 1 && Vec2::Distance(out.front(), out.back()) <= 1e-3f) out.pop_back();
    if (SignedArea(out) < 0) std::reverse(out.begin(), out.end());
    return out;
}

static Vec2 EdgeNormal(Vec2 a, Vec2 b) {
    Vec2 d = (b - a).Normalized();
    return {d.y, -d.x};  // outward for positive polygons
}

// Expects a positive polygon, where each convex corner has a cross product above zero. The small
// negative tolerance lets straight runs and rounding noise pass as convex.
static bool IsConvex(const Poly& p) {
    size_t n = p.size();
    for (size_t i = 0; i < n; ++i)
        if (Cross(p[(i + 1) % n] - p[i], p[(i + 2) % n] - p[(i + 1) % n]) < -1e-4f) return false;
    return true;
}

// Ear clipping; the icons are built once, so simplicity beats speed here.
static std::vector<uint32_t> Triangulate(const Poly& p) {
    std::vector<uint32_t> out;
    size_t n = p.size();
    if (n < 3) return out;
    if (IsConvex(p)) {
        // A strip down from the top point: each row meets one or two triangles, not a fan of slivers.
        uint32_t top = 0;
        for (uint32_t k = 1; k < n; ++k)
            if (p[k].y < p[top].y) top = k;
        auto at = [&](uint32_t k) { return (top + k) % static_cast<uint32_t>(n); };
        // i walks forward from the top point and j backward, taking turns until they meet. For
        // four points with the top at 0 this gives (0,1,3) and then (1,2,3), both wound like the
        // polygon.
        uint32_t i = 0, j = static_cast<uint32_t>(n) - 1;
        bool left = true;
        while (i + 1 < j) {
            if (left)
                out.insert(out.end(), {at(i), at(i + 1), at(j)}), ++i;
            else
                out.insert(out.end(), {at(i), at(j - 1), at(j)}), --j;
            left = !left;
        }
        return out;
    }
    // Indices of the corners not yet cut off, in outline order; each clipped ear removes one.
    std::vector<uint32_t> order(n);
    for (uint32_t i = 0; i < n; ++i) order[i] = i;
    // True for points on the triangle's border too, so an ear that merely touches another corner
    // is refused. It works only for triangles wound positively.
    auto inside = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t q) {
        return Cross(p[b] - p[a], p[q] - p[a]) >= 0 && Cross(p[c] - p[b], p[q] - p[b]) >= 0 &&
               Cross(p[a] - p[c], p[q] - p[c]) >= 0;
    };
    while (order.size() > 3) {
        size_t m = order.size();
        bool clipped = false;
        // The first pass takes only a clearly convex corner with no other point inside. If none
        // exists, the second takes any corner that isn't clearly reflex without the inside test,
        // so straight runs and near-degenerate outlines still make progress.
        for (int pass = 0; pass < 2 && !clipped; ++pass) {
            for (size_t k = 0; k < m; ++k) {
                uint32_t a = order[(k + m - 1) % m], b = order[k], c = order[(k + 1) % m];
                float cr = Cross(p[b] - p[a], p[c] - p[b]);
                if (pass == 0 ? cr <= 1e-6f : cr < -1e-6f) continue;
                bool ear = true;
                if (pass == 0)
                    for (uint32_t q : order)
                        if (q != a && q != b && q != c && inside(a, b, c, q)) {
                            ear = false;
                            break;
                        }
                if (!ear) continue;
                out.insert(out.end(), {a, b, c});
                order.erase(order.begin() + static_cast<long>(k));
                clipped = true;
                break;
            }
        }
        // Neither pass found a corner, so the loop must end here; the triangles cut so far are
        // returned.
        if (!clipped) break;
    }
    if (order.size() == 3) out.insert(out.end(), {order[0], order[1], order[2]});
    return out;
}

// The polygon grown by w: round corners where it turns outwards, mitred where it turns in.
Poly Grow(const Poly& src, float w) {
    Poly p = Clean(src);
    size_t n = p.size();
    Poly out;
    if (n < 3) return out;
    for (size_t i = 0; i < n; ++i) {
        Vec2 prev = p[(i + n - 1) % n], cur = p[i], next = p[(i + 1) % n];
        Vec2 n0 = EdgeNormal(prev, cur), n1 = EdgeNormal(cur, next);
        float turn = Cross(cur - prev, next - cur);
        float ang = std::acos(std::clamp(Dot(n0, n1), -1.0f, 1.0f));
        if (turn > 0 && ang > 0.2f) {
            // One step per 15 degrees at full detail: a 100 degree turn gets 7 steps, or 4 at half
            // detail. The sweep starts at the first edge's normal and ends at the second's.
            int steps = std::max(1, static_cast<int>(std::ceil(ang / (kPi / 12) * tDetail)));
            float a0 = std::atan2(n0.y, n0.x);
            for (int s = 0; s <= steps; ++s) {
                float a = a0 + ang * s / steps;
                out.push_back(cur + Vec2{std::cos(a), std::sin(a)} * w);
            }
        } else {
            // Moving by w along the bisector would leave the edges too close, so the distance is
            // divided by the cosine of the half angle. The floor of 0.25 caps the spike at 4w, and
            // n0 stands in when the two normals nearly cancel.
            Vec2 bis = (n0 + n1).Normalized();
            if (bis.Length() < 0.5f) bis = n0;
            float c = std::max(0.25f, Dot(bis, n0));
            out.push_back(cur + bis * (w / c));
        }
    }
    return out;
}

// Sutherland-Hodgman against one half-plane: keeps points where Dot(p, nrm) >= d.
Poly ClipHalf(const Poly& p, Vec2 nrm, float d) {
    Poly out;
    size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        Vec2 a = p[i], b = p[(i + 1) % n];
        float da = Dot(a, nrm) - d, db = Dot(b, nrm) - d;
        if (da >= 0) out.push_back(a);
        // The edge crosses the line, so the crossing point is added: with da = 3 and db = -1 it
        // lies 0.75 of the way from a to b.
        if ((da >= 0) != (db >= 0)) out.push_back(Vec2::Lerp(a, b, da / (da - db)));
    }
    return out;
}

// Clips a polygon to the inside of a convex one.
Poly ClipConvex(Poly subject, const Poly& convex) {
    // Cleaning fixes the winding, which is what makes the negated edge normal point inward. Each
    // edge then cuts what the previous ones left, and the loop stops once fewer than 3 points
    // remain.
    Poly c = Clean(convex);
    for (size_t i = 0; i < c.size() && subject.size() >= 3; ++i) {
        Vec2 nrm = -EdgeNormal(c[i], c[(i + 1) % c.size()]);  // inward
        subject = ClipHalf(subject, nrm, Dot(c[i], nrm));
    }
    return subject;
}

// ---- shapes in the 100 x 100 icon box ----

Poly Ellipse(Vec2 c, float rx, float ry, float rotDeg, int n) {
    n = Seg(n);
    Poly p;
    float r = rotDeg * kPi / 180;
    float cs = std::cos(r), sn = std::sin(r);
    for (int i = 0; i < n; ++i) {
        float a = 2 * kPi * i / n;
        float x = std::cos(a) * rx, y = std::sin(a) * ry;
        p.push_back({c.x + x * cs - y * sn, c.y + x * sn + y * cs});
    }
    return p;
}
// n is passed on raw because Ellipse applies Seg itself; calling it here too would reduce the
// detail twice.
Poly Circle(Vec2 c, float r, int n) {
    return Ellipse(c, r, r, 0, n);
}

Poly RoundRect(float x, float y, float w, float h, float r, int per) {
    per = std::max(2, Seg(per));
    // A radius above half the shorter side would make the corners overlap, so a 40 x 20 box gets
    // 10 at most. A radius near zero returns four plain corners, which is what Box relies on.
    r = std::clamp(r, 0.0f, std::min(w, h) * 0.5f);
    if (r < 0.01f) return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    Poly p;
    Vec2 cs[4] = {{x + r, y + r}, {x + w - r, y + r}, {x + w - r, y + h - r}, {x + r, y + h - r}};
    float start[4] = {kPi, 1.5f * kPi, 0, 0.5f * kPi};
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i <= per; ++i) {
            float a = start[c] + 0.5f * kPi * i / per;
            p.push_back({cs[c].x + std::cos(a) * r, cs[c].y + std::sin(a) * r});
        }
    return p;
}
Poly Box(float x, float y, float w, float h) {
    return RoundRect(x, y, w, h, 0);
}

// A half circle round b, then one round a starting where the first left off; the straight sides
// are just the joins between them.
Poly Capsule(Vec2 a, Vec2 b, float r, int per) {
    per = Seg(per);
    Vec2 d = (b - a).Normalized();
    float base = std::atan2(d.y, d.x);
    Poly p;
    for (int i = 0; i <= per; ++i) {
        float t = base - kPi / 2 + kPi * i / per;
        p.push_back(b + Vec2{std::cos(t), std::sin(t)} * r);
    }
    for (int i = 0; i <= per; ++i) {
        float t = base + kPi / 2 + kPi * i / per;
        p.push_back(a + Vec2{std::cos(t), std::sin(t)} * r);
    }
    return p;
}

// A star with `points` tips; rotation 0 puts a tip straight up.
Poly HeartShape(Vec2 c, float s) {
    Poly pts;
    const int n = Seg(72);
    for (int i = 0; i < n; ++i) {
        float t = 2 * kPi * i / n;
        float x = 16 * std::pow(std::sin(t), 3.0f);
        // Negated because the curve is written with y up. It then spans roughly -12 to 17, so the
        // 2.5 subtracted below centres it on c.
        float y = -(13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t));
        pts.push_back({c.x + x * s, c.y + (y - 2.5f) * s});
    }
    return pts;
}

Poly Star(Vec2 c, float ro, float ri, int points, float rotDeg) {
    Poly p;
    // Even points lie on ro and odd ones on ri, so five tips give ten points 36 degrees apart. The
    // count doesn't pass through Seg, as coarser tracing would lose tips.
    for (int i = 0; i < points * 2; ++i) {
        float a = (rotDeg - 90) * kPi / 180 + kPi * i / points;
        float r = (i % 2 == 0) ? ro : ri;
        p.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
    }
    return p;
}

// A thick arc between two radii, from a0 to a1 degrees (0 = right, 90 = down).
Poly ArcBand(Vec2 c, float ro, float ri, float a0, float a1, int n) {
    // Runs along the outer radius and back along the inner one, so the outline closes without
    // crossing itself: 16 segments give 34 points.
    n = Seg(n);
    Poly p;
    for (int i = 0; i <= n; ++i) {
        float a = (a0 + (a1 - a0) * i / n) * kPi / 180;
        p.push_back({c.x + std::cos(a) * ro, c.y + std::sin(a) * ro});
    }
    for (int i = n; i >= 0; --i) {
        float a = (a0 + (a1 - a0) * i / n) * kPi / 180;
        p.push_back({c.x + std::cos(a) * ri, c.y + std::sin(a) * ri});
    }
    return p;
}

Poly Transformed(const Poly& p, const Affine& m) {
    Poly out;
    out.reserve(p.size());
    for (auto& q : p) out.push_back(m.Apply(q));
    return out;
}

// Rotation by deg (clockwise) and a scale about a centre.
Affine About(Vec2 c, float deg, float s) {
    // Read from the right: c moves to the origin, then the turn and scale apply, then it moves
    // back, so c itself stays put.
    return Affine::TRS(c, deg, {s, s}) * Affine::TRS(-c, 0, {1, 1});
}

// ---- the pen ----

void Pen::Fill(const Poly& shape, Color top, Color bottom) {
    FillInto(mesh_, Clean(Transformed(shape, xf)), top, bottom);
}

// The shape is transformed before it is grown, so the rim stays w wide whatever scale xf holds.
// The same polygon goes into the silhouette, which Fill never touches.
void Pen::Outline(const Poly& shape, float w, Color c) {
    Poly g = Grow(Clean(Transformed(shape, xf)), w);
    FillInto(mesh_, Clean(g), c, c);
    FillInto(silhouette_, Clean(g), c, c);
}

// The rim goes first because it covers the whole grown shape; the fill then hides all but its
// border.
void Pen::Both(const Poly& shape, Color top, Color bottom, Color rim, float w) {
    Outline(shape, w, rim);
    Fill(shape, top, bottom);
}

// Moves the meshes out, so the pen has nothing left to paint with afterwards. An empty or flat
// drawing is returned unscaled, which avoids dividing by zero.
SpriteMesh Pen::Finish() {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (auto& v : mesh_.v) {
        x0 = std::min(x0, v.pos.x), y0 = std::min(y0, v.pos.y);
        x1 = std::max(x1, v.pos.x), y1 = std::max(y1, v.pos.y);
    }
    SpriteMesh out;
    out.full = std::move(mesh_);
    out.silhouette = std::move(silhouette_);
    if (x1 <= x0 || y1 <= y0) return out;
    // A 60 x 80 drawing is scaled by 1.2 to 72 x 96 and centred on (50, 50). Both meshes use the
    // same scale and centre so that they still line up; extrudes stay as they are, being meant in
    // screen pixels.
    float s = 96.0f / std::max(x1 - x0, y1 - y0);
    Vec2 c{(x0 + x1) / 2, (y0 + y1) / 2};
    for (Mesh* m : {&out.full, &out.silhouette})
        for (auto& v : m->v) v.pos = Vec2{50, 50} + (v.pos - c) * s;
    return out;
}

// Expects a cleaned polygon, since the triangles and the outward normals depend on its winding.
// The gradient runs over this shape's own height, and a shape without height takes the top colour.
void Pen::FillInto(Mesh& m, const Poly& p, Color top, Color bottom) {
    size_t n = p.size();
    if (n < 3) return;
    float y0 = 1e9f, y1 = -1e9f;
    for (auto& q : p) y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    auto colorAt = [&](Vec2 q) { return Color::Lerp(top, bottom, y1 > y0 ? (q.y - y0) / (y1 - y0) : 0); };
    uint32_t base = static_cast<uint32_t>(m.v.size());
    for (auto& q : p) m.v.push_back({q, colorAt(q), {}});
    for (uint32_t t : Triangulate(p)) m.i.push_back(base + t);
    // The fringe: a ring from the edge outwards that fades to clear.
    uint32_t fr = static_cast<uint32_t>(m.v.size());
    // Each edge point is repeated in place with zero alpha and an outward extrude, lengthened at
    // corners to keep the fringe even but never beyond 2.5.
    for (size_t i = 0; i < n; ++i) {
        Vec2 n0 = EdgeNormal(p[(i + n - 1) % n], p[i]), n1 = EdgeNormal(p[i], p[(i + 1) % n]);
        Vec2 bis = (n0 + n1).Normalized();
        if (bis.Length() < 0.5f) bis = n0;
        float c = std::max(0.4f, Dot(bis, n0));
        Color col = colorAt(p[i]);
        col.a = 0;
        m.v.push_back({p[i], col, bis * (1.0f / c)});
    }
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t j = (i + 1) % n;
        // Two triangles per edge join the solid ring to the clear one. They have no area until
        // drawing applies the extrude.
        m.i.insert(m.i.end(), {base + i, base + j, fr + j, base + i, fr + j, fr + i});
    }
}

// The painter runs twice, so it must draw the same thing each time and keep no state between
// calls. Detail goes back to 1 at the end so that shapes traced later on this thread are fine
// again.
SpriteMesh Paint(Painter paint) {
    Pen fine, coarse;
    tDetail = 1;
    paint(fine);
    tDetail = 0.5f;
    paint(coarse);
    tDetail = 1;
    SpriteMesh sm = fine.Finish();
    SpriteMesh small = coarse.Finish();
    sm.fullSmall = std::move(small.full);
    sm.silhouetteSmall = std::move(small.silhouette);
    return sm;
}

}  // namespace lk::icons
