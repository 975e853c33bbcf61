#include "engine/anim/Skeleton.h"

#include "engine/anim/Tween.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/DrawStamp.h"

#include <algorithm>
#include <cmath>

namespace lk {

namespace {

constexpr float kPi = 3.14159265358979f;
// A frame never runs more passes than this, so a huge step cannot stall the game.
constexpr int kMaxPasses = 1000;

template <class K>
void SortKeys(std::vector<K>& keys) {
    std::stable_sort(keys.begin(), keys.end(), [](const K& a, const K& b) { return a.time < b.time; });
}

template <class K>
bool Sorted(const std::vector<K>& keys) {
    for (size_t i = 1; i < keys.size(); ++i)
        if (keys[i].time < keys[i - 1].time) return false;
    return true;
}

float LerpValue(float a, float b, float t) {
    return a + (b - a) * t;
}
Vec2 LerpValue(Vec2 a, Vec2 b, float t) {
    return Vec2::Lerp(a, b, t);
}
Color LerpValue(Color a, Color b, float t) {
    return Color::Lerp(a, b, t);
}

// The value of a key track at time t: held before the first key and after the last.
template <class K, class V>
V Sample(const std::vector<K>& keys, float t, V fallback) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const K& k) { return v < k.time; });
    const K& k1 = *it;
    const K& k0 = *(it - 1);
    float span = k1.time - k0.time;
    float u = span > 1e-6f ? (t - k0.time) / span : 1.0f;
    return LerpValue(k0.value, k1.value, Evaluate(k0.ease, u));
}

bool NeedsPrepare(const SkeletonData& d) {
    for (auto& p : d.parts)
        if (p.kind == PartKind::Polygon && p.triangles.empty() && p.points.size() >= 3) return true;
    for (auto& a : d.animations) {
        if (!Sorted(a.events) || !Sorted(a.alpha) || !Sorted(a.color)) return true;
        for (auto& t : a.bones)
            if (!Sorted(t.rotation) || !Sorted(t.translation) || !Sorted(t.scale)) return true;
        for (auto& t : a.parts)
            if (!Sorted(t.alpha) || !Sorted(t.color)) return true;
    }
    return false;
}

float Cross(Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

int EllipseSegments(float worldRadius) {
    return std::clamp(static_cast<int>(worldRadius * 0.35f) + 12, 14, 44);
}

// How closely outlines follow their shapes on a screen with fewer pixels than canvas units
// (a window smaller than the canvas): a curve's chords and a polygon's left-out corners stray
// at most this many screen pixels from the true line.
constexpr float kStrayPixels = 0.2f;
// Parts narrower than this many screen pixels are left out.
constexpr float kLeastPixels = 0.35f;
// An opaque part with an outline, spanning fewer screen pixels than this outline and all, has
// no soft edges inside its outline: the fill's rim over the outline and the outline's inner rim
// under the fill. They soften a short line between two colours of the figure yet make nearly a
// third of its triangles; what stays soft is the part's edge against everything else.
constexpr float kSmallPartPixels = 24;

// The scale an outline is made for: world scale (canvas units a bone unit) and screen pixels a
// canvas unit. At a pixel a canvas unit or more (the canvas's own size, screenshots drawn
// larger) outlines are made exactly as they always were; only below it do they thin out.
struct DetailScale {
    float world = 1;
    float pixels = 1;  // screen pixels a canvas unit, at most 1
    bool Coarse() const { return pixels < 1; }
    float ScreenPerUnit() const { return world * pixels; }
};

// Segments of a full turn of this radius (in bone units).
int ArcSegments(float radius, const DetailScale& d) {
    const int n = EllipseSegments(radius * d.world);
    if (!d.Coarse()) return n;
    // A chord of a turn cut in n strays r (1 - cos(pi / n)) from the circle.
    const float px = radius * d.ScreenPerUnit();
    if (px <= kStrayPixels * 2) return std::min(n, 6);
    const int fit = static_cast<int>(std::ceil(kPi / std::acos(1 - kStrayPixels / px)));
    return std::clamp(fit, 6, n);
}

// The tolerance (bone units) a polygon's corners may be left out by, the scale quantised to
// quarter steps of two so that a figure breathing in and out keeps one simplified outline;
// 0: keep them all.
float PolygonTolerance(const DetailScale& d, int& step) {
    step = 0;
    if (!d.Coarse() || d.ScreenPerUnit() <= 0) return 0;
    // Rounded towards finer screens: the tolerance is never more than kStrayPixels allows.
    step = static_cast<int>(std::ceil(-std::log2(d.ScreenPerUnit()) * 4));
    step = std::clamp(step, 1, 64);
    // One step finer than the scale itself, so the stray is never more than kStrayPixels.
    return kStrayPixels * std::exp2(static_cast<float>(step - 1) / 4);
}

// Corners of a path that straying by less than `tol` can do without, dropped (the Douglas-Peucker
// way); a closed path keeps at least three.
void SimplifyPath(const std::vector<Vec2>& in, bool closed, float tol, std::vector<Vec2>& out) {
    const size_t n = in.size();
    if (tol <= 0 || n <= (closed ? 4u : 2u)) {
        out = in;
        return;
    }
    std::vector<char> keep(n, 0);
    auto far = [&](auto&& self, size_t a, size_t b) -> void {
        // Corners a+1 .. b-1 (indices mod n) against the chord from a to b.
        const Vec2 pa = in[a % n], pb = in[b % n], d = pb - pa;
        const float len = d.Length();
        float worst = -1;
        size_t at = a;
        for (size_t k = a + 1; k < b; ++k) {
            const Vec2 q = in[k % n] - pa;
            const float dist = len > 1e-6f ? std::fabs(d.x * q.y - d.y * q.x) / len : q.Length();
            if (dist > worst) worst = dist, at = k;
        }
        if (worst <= tol) return;
        keep[at % n] = 1;
        self(self, a, at);
        self(self, at, b);
    };
    keep[0] = 1;
    if (closed) {
        // Cut the ring at its first corner and the one farthest from it.
        size_t opposite = 1;
        float best = -1;
        for (size_t k = 1; k < n; ++k) {
            const float d2 = (in[k] - in[0]).Length();
            if (d2 > best) best = d2, opposite = k;
        }
        keep[opposite] = 1;
        far(far, 0, opposite);
        far(far, opposite, n);
    } else {
        keep[n - 1] = 1;
        far(far, 0, n - 1);
    }
    out.clear();
    for (size_t k = 0; k < n; ++k)
        if (keep[k]) out.push_back(in[k]);
    if (closed && out.size() < 3) out = in;
}

// The closed outline of a part in its bone's space.
void Outline(const Part& p, const DetailScale& d, std::vector<Vec2>& out) {
    out.clear();
    switch (p.kind) {
        case PartKind::Ellipse: {
            int n = ArcSegments(std::max(p.radii.x, p.radii.y), d);
            float r = p.rotation * kPi / 180.0f;
            float cs = std::cos(r), sn = std::sin(r);
            for (int i = 0; i < n; ++i) {
                float a = 2 * kPi * i / n;
                float x = std::cos(a) * p.radii.x, y = std::sin(a) * p.radii.y;
                out.push_back({p.centre.x + x * cs - y * sn, p.centre.y + x * sn + y * cs});
            }
            break;
        }
        case PartKind::Capsule: {
            if (p.points.size() < 2) break;
            Vec2 a = p.points[0], b = p.points[1];
            float ra = std::max(0.0f, p.radii.x), rb = std::max(0.0f, p.radii.y);
            Vec2 dd = b - a;
            float len = dd.Length();
            if (len <= std::fabs(ra - rb) + 1e-3f) {
                // One end swallows the other: a circle.
                Vec2 c = ra >= rb ? a : b;
                float r = std::max(ra, rb);
                int n = ArcSegments(r, d);
                for (int i = 0; i < n; ++i) {
                    float t = 2 * kPi * i / n;
                    out.push_back({c.x + std::cos(t) * r, c.y + std::sin(t) * r});
                }
                break;
            }
            float base = std::atan2(dd.y, dd.x);
            float alpha = std::asin(std::clamp((ra - rb) / len, -1.0f, 1.0f));
            float half = kPi / 2 - alpha;  // tangent points sit at +-half around the axis
            int nb = std::max(d.Coarse() ? 2 : 4, ArcSegments(rb, d) / 2);
            int na = std::max(d.Coarse() ? 2 : 4, ArcSegments(ra, d) / 2);
            for (int i = 0; i <= nb; ++i) {
                float t = base - half + 2 * half * i / nb;
                out.push_back({b.x + std::cos(t) * rb, b.y + std::sin(t) * rb});
            }
            for (int i = 0; i <= na; ++i) {
                float t = base + half + (2 * kPi - 2 * half) * i / na;
                out.push_back({a.x + std::cos(t) * ra, a.y + std::sin(t) * ra});
            }
            break;
        }
        case PartKind::Polygon:
        case PartKind::Polyline: {
            int step = 0;
            const float tol = PolygonTolerance(d, step);
            if (tol <= 0)
                out = p.points;
            else
                SimplifyPath(p.points, p.kind == PartKind::Polygon || p.closed, tol, out);
            break;
        }
    }
}

// How finely a part's outline is made at this scale; equal keys give equal outlines.
int OutlineDetail(const Part& p, const DetailScale& d) {
    switch (p.kind) {
        case PartKind::Ellipse:
            return ArcSegments(std::max(p.radii.x, p.radii.y), d);
        case PartKind::Capsule: {
            float ra = std::max(0.0f, p.radii.x), rb = std::max(0.0f, p.radii.y);
            return ArcSegments(ra, d) * 64 + ArcSegments(rb, d);
        }
        case PartKind::Polygon:
        case PartKind::Polyline: {
            int step = 0;
            PolygonTolerance(d, step);
            return step;
        }
    }
    return 0;
}

// Whether a part is too small on the screen to be seen at all.
bool BelowAPixel(const Part& p, const DetailScale& d) {
    if (!d.Coarse()) return false;
    const float k = d.ScreenPerUnit();
    switch (p.kind) {
        case PartKind::Ellipse:
            return 2 * (std::min(p.radii.x, p.radii.y) + p.outlineWidth) * k < kLeastPixels;
        case PartKind::Capsule:
            return 2 * (std::max(p.radii.x, p.radii.y) + p.outlineWidth) * k < kLeastPixels;
        case PartKind::Polyline:
            return (p.width + 2 * p.outlineWidth) * k < kLeastPixels;
        case PartKind::Polygon:
            break;
    }
    return false;
}

// Buffers the stroke and fringe builders reuse from part to part and frame to frame.
struct StrokeScratch {
    std::vector<Vec2> pts, offs, normals, roundAt, edge, dirs;
    std::vector<Color> cols;
    std::vector<char> sharp;
};

// Mitred offset directions of a path's corners (unit normals scaled for the mitre, limited).
void CornerOffsets(const std::vector<Vec2>& pts, bool closed, std::vector<Vec2>& offs,
                   std::vector<char>* sharp, std::vector<Vec2>& normals) {
    size_t n = pts.size();
    offs.assign(n, Vec2{});
    if (sharp) sharp->assign(n, 0);
    if (n == 0) return;
    // The left-hand normal of each segment, the one from point i to the next.
    normals.resize(n);
    for (size_t i = 0; i < n; ++i) {
        if (!closed && i + 1 == n) break;
        Vec2 d = (pts[i + 1 < n ? i + 1 : 0] - pts[i]).Normalized();
        normals[i] = Vec2{-d.y, d.x};
    }
    for (size_t i = 0; i < n; ++i) {
        bool hasPrev = closed || i > 0, hasNext = closed || i + 1 < n;
        Vec2 n0 = hasPrev ? normals[i > 0 ? i - 1 : n - 1] : Vec2{};
        Vec2 n1 = hasNext ? normals[i] : Vec2{};
        if (!hasPrev || !hasNext) {
            offs[i] = hasPrev ? n0 : n1;
            if (sharp) (*sharp)[i] = 1;
            continue;
        }
        Vec2 m = n0 + n1;
        float ml = m.Length();
        if (ml < 1e-3f) {
            offs[i] = n1;
            if (sharp) (*sharp)[i] = 1;
            continue;
        }
        m = m / ml;
        float denom = m.x * n1.x + m.y * n1.y;
        if (denom < 0.55f) {
            denom = 0.55f;
            if (sharp) (*sharp)[i] = 1;
        }
        offs[i] = m / denom;
    }
}

void CleanPath(const std::vector<Vec2>& path, bool closed, std::vector<Vec2>& pts) {
    pts.clear();
    for (auto& q : path)
        if (pts.empty() || Vec2::Distance(pts.back(), q) > 0.01f) pts.push_back(q);
    if (closed && pts.size() > 2 && Vec2::Distance(pts.front(), pts.back()) <= 0.01f) pts.pop_back();
}

// A figure's mesh as it is built: buffers that only grow, so appending writes in place with no
// clearing of reused memory and only a rare, predictable check for more room.
template <class T>
struct Grow {
    std::vector<T> buf;
    size_t size = 0;
    T* Add(size_t k) {
        if (size + k > buf.size()) [[unlikely]]
            More(k);
        T* p = buf.data() + size;
        size += k;
        return p;
    }
    [[gnu::noinline]] void More(size_t k) { buf.resize(std::max(size + k, buf.size() * 2)); }
};
struct MeshOut {
    Grow<DrawVertex> v;
    Grow<uint32_t> i;
    void Clear() { v.size = i.size = 0; }
    uint32_t VertexCount() const { return static_cast<uint32_t>(v.size); }
    void Vertex(Vec2 p, Color c) { *v.Add(1) = {p, c}; }
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        uint32_t* o = i.Add(3);
        o[0] = a, o[1] = b, o[2] = c;
    }
    // Two triangles (a, b, c) and (a, c, d).
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        uint32_t* o = i.Add(6);
        o[0] = a, o[1] = b, o[2] = c, o[3] = a, o[4] = c, o[5] = d;
    }
};

// A strip that fades from the edge colour to nothing over `width` along offsets: it softens
// the stair steps of a rasteriser without anti-aliasing over about one screen pixel.
void AppendFringe(MeshOut& out, const std::vector<Vec2>& edge, const std::vector<Vec2>& dirs,
                  const std::vector<Color>& cols, float width, bool closed) {
    size_t n = edge.size();
    if (n < 2 || width <= 0) return;
    uint32_t base = out.VertexCount();
    DrawVertex* v = out.v.Add(2 * n);
    for (size_t i = 0; i < n; ++i) {
        v[2 * i] = {edge[i], cols[i]};
        v[2 * i + 1] = {edge[i] + dirs[i] * width, cols[i].WithAlpha(0)};
    }
    size_t segs = closed ? n : n - 1;
    for (size_t i = 0; i < segs; ++i) {
        uint32_t a = base + static_cast<uint32_t>(2 * i),
                 b = base + static_cast<uint32_t>(i + 1 < n ? 2 * (i + 1) : 0);
        out.Quad(a, b, b + 1, a + 1);
    }
}

// Unit circles of 8 to 16 points, for the round caps of strokes.
const std::vector<Vec2>& CapCircle(int segs) {
    static const std::vector<std::vector<Vec2>> circles = [] {
        std::vector<std::vector<Vec2>> all(17);
        for (int n = 8; n <= 16; ++n)
            for (int k = 0; k < n; ++k) {
                float t = 2 * kPi * k / n;
                all[static_cast<size_t>(n)].push_back({std::cos(t), std::sin(t)});
            }
        return all;
    }();
    return circles[static_cast<size_t>(std::clamp(segs, 8, 16))];
}

// Whether every corner of a convex ring, moved `depth` inward along its mitred offset, stays
// inside the ring by a little: then so does everything between the ring and those points.
// inward: +1 when the left-hand normals point in.
bool DeepInside(const std::vector<Vec2>& ring, float depth, float inward, StrokeScratch& sc) {
    CleanPath(ring, true, sc.edge);
    const std::vector<Vec2>& pts = sc.edge;
    const size_t n = pts.size();
    if (n < 3) return false;
    CornerOffsets(pts, true, sc.dirs, nullptr, sc.normals);
    constexpr float kMargin = 0.05f;
    for (size_t i = 0; i < n; ++i) {
        const Vec2 q = pts[i] + sc.dirs[i] * (depth * inward);
        for (size_t j = 0; j < n; ++j) {
            // Signed distance in from edge j along its inward normal.
            const Vec2 nrm = sc.normals[j] * inward;
            if ((q.x - pts[j].x) * nrm.x + (q.y - pts[j].y) * nrm.y < kMargin) return false;
        }
    }
    return true;
}

// A stroke along a path with mitred joints; corners too sharp to mitre get a round cap, as
// do the ends of an open path. `feather` softens both sides but `hiddenSide` (+1 the side the
// path's left-hand normals point to, -1 the other, 0 none), which something opaque will cover.
// True when it drew, leaving the cleaned path and its corner offsets in the scratch.
bool AppendStroke(MeshOut& out, const std::vector<Vec2>& path, float width, Color col, bool closed,
                  float feather, StrokeScratch& sc, int hiddenSide = 0) {
    std::vector<Vec2>& pts = sc.pts;
    CleanPath(path, closed, pts);
    size_t n = pts.size();
    if (n < 2 || width <= 0.05f || col.a <= 0.002f) return false;
    float hw = width * 0.5f;
    std::vector<Vec2>& offs = sc.offs;
    CornerOffsets(pts, closed, offs, &sc.sharp, sc.normals);
    sc.roundAt.clear();
    uint32_t base = out.VertexCount();
    DrawVertex* v = out.v.Add(2 * n);
    for (size_t i = 0; i < n; ++i) {
        if (sc.sharp[i]) sc.roundAt.push_back(pts[i]);
        v[2 * i] = {pts[i] + offs[i] * hw, col};
        v[2 * i + 1] = {pts[i] - offs[i] * hw, col};
    }
    size_t segs = closed ? n : n - 1;
    for (size_t i = 0; i < segs; ++i) {
        uint32_t a = base + static_cast<uint32_t>(2 * i),
                 b = base + static_cast<uint32_t>(i + 1 < n ? 2 * (i + 1) : 0);
        out.Quad(a, b, b + 1, a + 1);
    }
    int discSegs = std::clamp(static_cast<int>(hw * 1.2f) + 6, 8, 16);
    const std::vector<Vec2>& circle = CapCircle(discSegs);
    for (Vec2 c : sc.roundAt) {
        uint32_t ci = out.VertexCount();
        out.Vertex(c, col);
        for (int k = 0; k < discSegs; ++k) {
            Vec2 u = circle[static_cast<size_t>(k)];
            out.Vertex({c.x + u.x * hw, c.y + u.y * hw}, col);
        }
        for (int k = 0; k < discSegs; ++k)
            out.Triangle(ci, ci + 1 + static_cast<uint32_t>(k),
                         ci + 1 + static_cast<uint32_t>(k + 1 < discSegs ? k + 1 : 0));
    }
    if (feather > 0) {
        sc.edge.resize(n);
        sc.dirs.resize(n);
        sc.cols.assign(n, col);
        for (int side = 0; side < 2; ++side) {
            float sign = side == 0 ? 1.0f : -1.0f;
            if (hiddenSide == (side == 0 ? 1 : -1)) continue;
            for (size_t i = 0; i < n; ++i) {
                sc.edge[i] = pts[i] + offs[i] * (hw * sign);
                sc.dirs[i] = offs[i] * sign;
            }
            AppendFringe(out, sc.edge, sc.dirs, sc.cols, feather, closed);
        }
    }
    return true;
}

Color GradientAt(const Part& p, Vec2 local) {
    switch (p.gradient) {
        case GradientKind::None:
            return p.fill;
        case GradientKind::Linear: {
            Vec2 d = p.gradientEnd - p.gradientStart;
            float len2 = d.x * d.x + d.y * d.y;
            if (len2 < 1e-6f) return p.fill;
            Vec2 q = local - p.gradientStart;
            return Color::Lerp(p.fill, p.gradientColor, Clamp01((q.x * d.x + q.y * d.y) / len2));
        }
        case GradientKind::Radial: {
            float r = Vec2::Distance(p.gradientEnd, p.gradientStart);
            if (r < 1e-3f) return p.fill;
            return Color::Lerp(p.fill, p.gradientColor, Clamp01(Vec2::Distance(local, p.gradientStart) / r));
        }
    }
    return p.fill;
}

}  // namespace

BoneTrack& Animation::Track(int bone) {
    for (auto& t : bones)
        if (t.bone == bone) return t;
    bones.push_back({});
    bones.back().bone = bone;
    return bones.back();
}

PartTrack& Animation::PartTrackFor(const std::string& part) {
    for (auto& t : parts)
        if (t.part == part) return t;
    parts.push_back({});
    parts.back().part = part;
    return parts.back();
}

int SkeletonData::FindBone(const std::string& boneName) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == boneName) return static_cast<int>(i);
    return -1;
}

const Animation* SkeletonData::FindAnimation(const std::string& animName) const {
    for (auto& a : animations)
        if (a.name == animName) return &a;
    return nullptr;
}

void SkeletonData::Prepare() {
    for (auto& p : parts) PreparePart(p);
    for (auto& a : animations) {
        SortKeys(a.events);
        SortKeys(a.alpha);
        SortKeys(a.color);
        for (auto& t : a.bones) {
            SortKeys(t.rotation);
            SortKeys(t.translation);
            SortKeys(t.scale);
        }
        for (auto& t : a.parts) {
            SortKeys(t.alpha);
            SortKeys(t.color);
        }
    }
}

namespace {
// From each corner along the bisector pointing inside, the distance to the first edge met.
float PolygonClearance(const std::vector<Vec2>& pts) {
    const size_t n = pts.size();
    if (n < 3) return 0;
    float area = 0;
    for (size_t i = 0; i < n; ++i) area += pts[i].x * pts[(i + 1) % n].y - pts[(i + 1) % n].x * pts[i].y;
    if (std::fabs(area) < 1e-6f) return 0;
    const float inward = area > 0 ? 1.0f : -1.0f;  // left-hand normals point inside a positive ring
    float least = 1e30f;
    for (size_t i = 0; i < n; ++i) {
        const Vec2 p = pts[i], prev = pts[(i + n - 1) % n], next = pts[(i + 1) % n];
        const Vec2 d0 = (p - prev).Normalized(), d1 = (next - p).Normalized();
        Vec2 dir = Vec2{-d0.y, d0.x} + Vec2{-d1.y, d1.x};
        if (dir.Length() < 1e-3f) return 0;  // a corner that turns right back
        dir = dir.Normalized() * inward;
        float hit = 1e30f;
        for (size_t j = 0; j < n; ++j) {
            const size_t k = (j + 1) % n;
            if (j == i || k == i) continue;
            // p + t * dir = a + u * (b - a)
            const Vec2 a = pts[j], e = pts[k] - pts[j];
            const float den = dir.x * e.y - dir.y * e.x;
            if (std::fabs(den) < 1e-9f) continue;
            const Vec2 w = a - p;
            const float t = (w.x * e.y - w.y * e.x) / den, u = (w.x * dir.y - w.y * dir.x) / den;
            if (t > 0 && u >= 0 && u <= 1) hit = std::min(hit, t);
        }
        least = std::min(least, hit);
    }
    return least < 1e29f ? least : 0;
}
}  // namespace

void PreparePart(Part& part) {
    if (part.kind == PartKind::Polygon && part.triangles.empty()) {
        part.triangles = TriangulatePolygon(part.points);
        part.clearance = PolygonClearance(part.points);
    }
}

std::vector<uint32_t> TriangulatePolygon(const std::vector<Vec2>& pts) {
    std::vector<uint32_t> tris;
    size_t n = pts.size();
    if (n < 3) return tris;
    float area = 0;
    for (size_t i = 0; i < n; ++i) area += pts[i].x * pts[(i + 1) % n].y - pts[(i + 1) % n].x * pts[i].y;
    if (std::fabs(area) < 1e-6f) return tris;
    // Work on a counter-clockwise (in the maths sense) ring: ears are the convex corners.
    std::vector<uint32_t> ring(n);
    for (size_t i = 0; i < n; ++i) ring[i] = static_cast<uint32_t>(area > 0 ? i : n - 1 - i);
    auto isEar = [&](size_t i) {
        size_t m = ring.size();
        uint32_t a = ring[(i + m - 1) % m], b = ring[i], c = ring[(i + 1) % m];
        if (Cross(pts[a], pts[b], pts[c]) <= 1e-7f) return false;
        for (uint32_t q : ring) {
            if (q == a || q == b || q == c) continue;
            if (pts[q] == pts[a] || pts[q] == pts[b] || pts[q] == pts[c]) continue;
            if (Cross(pts[a], pts[b], pts[q]) >= 0 && Cross(pts[b], pts[c], pts[q]) >= 0 &&
                Cross(pts[c], pts[a], pts[q]) >= 0)
                return false;
        }
        return true;
    };
    while (ring.size() > 3) {
        size_t m = ring.size();
        bool clipped = false;
        for (size_t i = 0; i < m; ++i) {
            if (!isEar(i)) continue;
            tris.insert(tris.end(), {ring[(i + m - 1) % m], ring[i], ring[(i + 1) % m]});
            ring.erase(ring.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        if (!clipped) {
            // A self-touching or collinear stretch: drop the flattest corner and go on.
            size_t best = 0;
            float bestArea = 1e30f;
            for (size_t i = 0; i < m; ++i) {
                float a = std::fabs(Cross(pts[ring[(i + m - 1) % m]], pts[ring[i]], pts[ring[(i + 1) % m]]));
                if (a < bestArea) {
                    bestArea = a;
                    best = i;
                }
            }
            ring.erase(ring.begin() + static_cast<long>(best));
        }
    }
    if (Cross(pts[ring[0]], pts[ring[1]], pts[ring[2]]) > 0)
        tris.insert(tris.end(), {ring[0], ring[1], ring[2]});
    return tris;
}

// ---------------------------------------------------------------------------------------------

Figure::Figure() : alive_(std::make_shared<bool>(true)) {}

Figure::Figure(std::shared_ptr<const SkeletonData> data) : Figure() {
    SetData(std::move(data));
}

Figure::~Figure() {
    *alive_ = false;
}

void Figure::SetData(std::shared_ptr<const SkeletonData> data) {
    if (data && NeedsPrepare(*data)) {
        auto copy = std::make_shared<SkeletonData>(*data);
        copy->Prepare();
        data = std::move(copy);
    }
    data_ = std::move(data);
    drawnDirty_ = true;
    ++look_;
    ++generation_;
    anim_ = nullptr;
    queue_.clear();
    time_ = 0;
    complete_ = false;
    boneWorld_.clear();
    poseDirty_ = true;
    ++look_;
    if (data_ && !data_->defaultAnimation.empty())
        if (const Animation* a = data_->FindAnimation(data_->defaultAnimation)) BeginAnimation(a, true);
}

void Figure::BeginAnimation(const Animation* anim, bool loop) {
    anim_ = anim;
    loop_ = loop;
    time_ = 0;
    nextEvent_ = 0;
    complete_ = false;
    waited_ = 0;
    poseDirty_ = true;
    ++look_;
}

bool Figure::Play(const std::string& animName, bool loop) {
    const Animation* a = data_ ? data_->FindAnimation(animName) : nullptr;
    if (!a) {
        if (NodePtr()) Ctx().log.Warning("Figure " + GetNode().name + ": no animation \"" + animName + "\"");
        return false;
    }
    queue_.clear();
    ++generation_;
    BeginAnimation(a, loop);
    return true;
}

bool Figure::AddToQueue(const std::string& animName, bool loop, float delay) {
    const Animation* a = data_ ? data_->FindAnimation(animName) : nullptr;
    if (!a) {
        if (NodePtr()) Ctx().log.Warning("Figure " + GetNode().name + ": no animation \"" + animName + "\"");
        return false;
    }
    if (!anim_) {
        ++generation_;
        BeginAnimation(a, loop);
        return true;
    }
    queue_.push_back({a, loop, std::max(0.0f, delay)});
    return true;
}

void Figure::Stop() {
    ++generation_;
    anim_ = nullptr;
    queue_.clear();
    time_ = 0;
    complete_ = false;
    poseDirty_ = true;
    ++look_;
}

const std::string& Figure::CurrentAnimation() const {
    static const std::string kNone;
    return anim_ ? anim_->name : kNone;
}

void Figure::SetTime(float t) {
    if (!anim_) return;
    time_ = std::clamp(t, 0.0f, std::max(0.0f, anim_->duration));
    nextEvent_ = 0;
    while (nextEvent_ < anim_->events.size() && anim_->events[nextEvent_].time < time_) ++nextEvent_;
    complete_ = false;
    poseDirty_ = true;
    ++look_;
}

void Figure::JumpToEnd() {
    if (!anim_) return;
    time_ = std::max(0.0f, anim_->duration);
    nextEvent_ = anim_->events.size();
    complete_ = !loop_;
    poseDirty_ = true;
    ++look_;
}

void Figure::Flash(Color c, float seconds) {
    if (Ctx().Tweens().reducedMotion) return;
    flashColor_ = c;
    flashDuration_ = std::max(0.0f, seconds);
    flashLeft_ = flashDuration_;
    ++look_;
}

float Figure::FlashStrength() const {
    if (flashLeft_ <= 0 || flashDuration_ <= 0) return 0;
    return flashLeft_ / flashDuration_ * flashColor_.a;
}

void Figure::SetSkin(const std::map<std::string, std::vector<Part>>& skin) {
    skinSource_ = nullptr;
    skin_.clear();
    drawnDirty_ = true;
    ++look_;
    for (auto& [slot, list] : skin) SetSlotParts(slot, list);
}

void Figure::SetSkinSource(std::function<std::map<std::string, std::vector<Part>>()> make) {
    skinSource_ = std::move(make);
    drawnDirty_ = true;
    ++look_;
}

void Figure::MakePendingSkin() {
    if (!skinSource_) return;
    auto make = std::move(skinSource_);
    skinSource_ = nullptr;
    SetSkin(make());
}

bool Figure::HasSlotOverride(const std::string& slot) {
    MakePendingSkin();
    return skin_.count(slot) > 0;
}

void Figure::SetSlotParts(const std::string& slot, std::vector<Part> slotParts) {
    MakePendingSkin();
    for (auto& p : slotParts) {
        p.slot = slot;
        PreparePart(p);
    }
    skin_[slot] = std::move(slotParts);
    drawnDirty_ = true;
    ++look_;
}

void Figure::ClearSlot(const std::string& slot) {
    MakePendingSkin();
    skin_.erase(slot);
    drawnDirty_ = true;
    ++look_;
}

void Figure::Advance(float dt) {
    if (flashLeft_ > 0 && dt > 0) {
        flashLeft_ = std::max(0.0f, flashLeft_ - dt);
        ++look_;
    }
    if (!anim_ || dt <= 0) return;
    float left = dt * timeScale_;
    if (left <= 0) return;
    poseDirty_ = true;
    ++look_;
    // Listeners may replace the animation or destroy the figure: stop as soon as they do.
    std::shared_ptr<bool> alive = alive_;
    const uint64_t gen = generation_;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        if (complete_) {
            if (queue_.empty()) return;
            float need = queue_.front().delay - waited_;
            if (left < need) {
                waited_ += left;
                return;
            }
            left -= std::max(0.0f, need);
            QueueEntry next = queue_.front();
            queue_.pop_front();
            BeginAnimation(next.anim, next.loop);
            continue;
        }
        const Animation& a = *anim_;
        const float dur = std::max(0.0f, a.duration);
        const float target = time_ + left;
        const float end = std::min(target, dur);
        while (nextEvent_ < a.events.size() && a.events[nextEvent_].time <= end) {
            const AnimationEvent& ev = a.events[nextEvent_++];
            time_ = std::max(time_, ev.time);
            std::string eventName = ev.name;
            OnEvent.Raise(eventName);
            if (!*alive || generation_ != gen) return;
        }
        if (target < dur) {
            time_ = target;
            return;
        }
        left = target - dur;
        time_ = dur;
        if (loop_ && dur <= 0) return;  // a looping still pose never completes
        // A loop with something queued behind it ends with this pass.
        if (!loop_ || !queue_.empty())
            complete_ = true;
        else {
            time_ = 0;
            nextEvent_ = 0;
        }
        std::string animName = a.name;
        OnComplete.Raise(animName);
        if (!*alive || generation_ != gen) return;
        if (complete_ && queue_.empty()) return;
    }
}

void Figure::Pose() {
    if (!data_) {
        boneWorld_.clear();
        return;
    }
    const auto& bones = data_->bones;
    if (!poseDirty_ && boneWorld_.size() == bones.size()) return;
    size_t n = bones.size();
    std::vector<Vec2>& pos = posePos_;
    std::vector<Vec2>& scl = poseScale_;
    std::vector<float>& rot = poseRot_;
    pos.resize(n);
    scl.resize(n);
    rot.resize(n);
    for (size_t i = 0; i < n; ++i) {
        pos[i] = bones[i].position;
        rot[i] = bones[i].rotation;
        scl[i] = bones[i].scale;
    }
    if (anim_) {
        for (auto& t : anim_->bones) {
            if (t.bone < 0 || static_cast<size_t>(t.bone) >= n) continue;
            size_t b = static_cast<size_t>(t.bone);
            rot[b] += Sample(t.rotation, time_, 0.0f);
            pos[b] += Sample(t.translation, time_, Vec2{});
            Vec2 s = Sample(t.scale, time_, Vec2{1, 1});
            scl[b] = {scl[b].x * s.x, scl[b].y * s.y};
        }
    }
    boneWorld_.assign(n, Affine{});
    for (size_t i = 0; i < n; ++i) {
        Affine local = Affine::TRS(pos[i], rot[i], scl[i]);
        int p = bones[i].parent;
        boneWorld_[i] =
            (p >= 0 && static_cast<size_t>(p) < i) ? boneWorld_[static_cast<size_t>(p)] * local : local;
    }
    poseDirty_ = false;
}

const std::vector<Affine>& Figure::BoneMatrices() {
    Pose();
    return boneWorld_;
}

Vec2 Figure::BonePosition(const std::string& boneName) {
    Pose();
    int b = data_ ? data_->FindBone(boneName) : -1;
    if (b < 0 || static_cast<size_t>(b) >= boneWorld_.size()) return {};
    Vec2 p = boneWorld_[static_cast<size_t>(b)].Apply({0, 0});
    if (flipX_) p.x = -p.x;
    return p;
}

float Figure::AnimationAlpha() {
    return anim_ ? Clamp01(Sample(anim_->alpha, time_, 1.0f)) : 1.0f;
}
Color Figure::AnimationColor() {
    return anim_ ? Sample(anim_->color, time_, colors::White) : colors::White;
}

Figure::PartState Figure::PartStateFor(const std::string& partName) const {
    PartState s;
    if (!anim_ || partName.empty()) return s;
    for (auto& t : anim_->parts) {
        if (t.part != partName) continue;
        s.alpha *= Clamp01(Sample(t.alpha, time_, 1.0f));
        s.color = s.color * Sample(t.color, time_, colors::White);
    }
    return s;
}

std::vector<const Part*> Figure::DrawnParts() const {
    std::vector<const Part*> out;
    if (!data_) return out;
    for (auto& p : data_->parts)
        if (p.slot.empty() || !skin_.count(p.slot)) out.push_back(&p);
    for (auto& [slot, list] : skin_)
        for (auto& p : list) out.push_back(&p);
    std::stable_sort(out.begin(), out.end(),
                     [](const Part* a, const Part* b) { return a->drawOrder < b->drawOrder; });
    return out;
}

Rect Figure::Bounds() {
    MakePendingSkin();
    Pose();
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    std::vector<Vec2> local;
    for (const Part* p : DrawnParts()) {
        if (p->bone < 0 || static_cast<size_t>(p->bone) >= boneWorld_.size()) continue;
        const Affine& m = boneWorld_[static_cast<size_t>(p->bone)];
        float s = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
        Outline(*p, DetailScale{s, 1}, local);
        float pad = p->outlineWidth * s + (p->kind == PartKind::Polyline ? p->width * s * 0.5f : 0);
        for (Vec2 q : local) {
            Vec2 w = m.Apply(q);
            if (flipX_) w.x = -w.x;
            x0 = std::min(x0, w.x - pad);
            y0 = std::min(y0, w.y - pad);
            x1 = std::max(x1, w.x + pad);
            y1 = std::max(y1, w.y + pad);
        }
    }
    if (x1 < x0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

void Figure::PrepareDrawnParts() {
    MakePendingSkin();
    if (!drawnDirty_) return;
    drawnDirty_ = false;
    drawn_.clear();
    for (const Part* p : DrawnParts()) {
        DrawnPart d;
        d.part = p;
        drawn_.push_back(std::move(d));
    }
}

struct Figure::DrawMesh {
    MeshOut mesh;
    float alpha = 0;  // the whole figure's opacity, applied as the mesh goes into the list
    // What it was built for: the figure's look then, the matrix, pixel size and opacity.
    bool built = false;
    uint64_t look = 0;
    Affine world;
    float pixelSize = 0, opacity = 0;

    bool Serves(uint64_t figureLook, const Affine& w, float px, float op) const {
        return built && look == figureLook && pixelSize == px && opacity == op && world.a == w.a &&
               world.b == w.b && world.c == w.c && world.d == w.d && world.tx == w.tx && world.ty == w.ty;
    }
};

const Figure::DrawMesh& Figure::MeshFor(const Affine& world, float pixelSize, float opacity) {
    if (!mesh_) mesh_ = std::make_unique<DrawMesh>();
    DrawMesh& m = *mesh_;
    // A figure that has not changed since its last mesh (held still, or on a frame where nothing
    // moved) keeps that mesh.
    if (!m.Serves(look_, world, pixelSize, opacity)) {
        BuildMesh(world, pixelSize, opacity, m);
        m.built = true;
        m.look = look_;
        m.world = world;
        m.pixelSize = pixelSize;
        m.opacity = opacity;
    }
    return m;
}

void Figure::Prepare(const Affine& world, float pixelSize, float opacity, uint64_t /*generation*/) {
    if (data_) MeshFor(world, pixelSize, opacity);
}

bool Figure::StampDraw(DrawStamp& stamp, const Affine&, float) const {
    stamp.Add(look_);
    return true;
}

void Figure::Draw(DrawList& dl, const Affine& world) {
    if (!data_) return;
    // Prepared for this drawing, or still the figure as it was when last built; else built now.
    const DrawMesh* m = &MeshFor(world, dl.PixelSize(), dl.Alpha());
    if (m->alpha <= 0.002f || m->mesh.i.size == 0) return;
    dl.PushAlpha(m->alpha);
    dl.AddMesh(m->mesh.v.buf.data(), m->mesh.v.size, m->mesh.i.buf.data(), m->mesh.i.size);
    dl.PopAlpha();
}

void Figure::BuildMesh(const Affine& world, float pixelSize, float opacity, DrawMesh& out) {
    MeshOut& mesh = out.mesh;
    mesh.Clear();
    out.alpha = 0;
    Pose();
    const float figureAlpha = alpha_ * AnimationAlpha() * Clamp01(tint_.a);
    if (figureAlpha <= 0.002f) return;
    out.alpha = figureAlpha;
    PrepareDrawnParts();
    const Affine root = flipX_ ? world * Affine{-1, 0, 0, 1, 0, 0} : world;
    const float flash = FlashStrength();
    const Color tint = tint_ * AnimationColor();
    const float feather = pixelSize;
    thread_local StrokeScratch sc;
    thread_local std::vector<Vec2> pts, offs, normals;
    thread_local std::vector<Color> edgeCols;
    for (DrawnPart& dp : drawn_) {
        const Part& p = *dp.part;
        if (p.bone < 0 || static_cast<size_t>(p.bone) >= boneWorld_.size()) continue;
        const Affine m = root * boneWorld_[static_cast<size_t>(p.bone)];
        const float s = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
        if (s < 1e-4f) continue;
        const PartState ps = PartStateFor(p.name);
        if (ps.alpha <= 0.002f) continue;
        auto shade = [&](Color c, bool isFill) {
            c = c * ps.color;
            c.a *= ps.alpha;
            if (p.tintable) {
                c.r *= tint.r;
                c.g *= tint.g;
                c.b *= tint.b;
                if (isFill && flash > 0) {
                    Color f = flashColor_;
                    c = {Lerp(c.r, f.r, flash), Lerp(c.g, f.g, flash), Lerp(c.b, f.b, flash), c.a};
                }
            }
            return c;
        };
        // The outline in the bone's space is kept until the part needs another level of detail.
        const DetailScale ds{s, pixelSize > 1 ? 1 / pixelSize : 1};
        if (BelowAPixel(p, ds)) continue;
        const int detail = OutlineDetail(p, ds);
        if (detail != dp.detail) {
            dp.detail = detail;
            Outline(p, ds, dp.outline);
            dp.triangles.clear();
            if (p.kind == PartKind::Polygon && dp.outline.size() != p.points.size()) {
                dp.triangles = TriangulatePolygon(dp.outline);
                if (dp.triangles.empty()) dp.outline = p.points;  // too thin once simplified
            }
            Vec2 c{};
            for (Vec2 q : dp.outline) c += q;
            dp.centre = dp.outline.empty() ? c : c / static_cast<float>(dp.outline.size());
        }
        const std::vector<Vec2>& local = dp.outline;
        pts.resize(local.size());
        for (size_t i = 0; i < local.size(); ++i) pts[i] = m.Apply(local[i]);
        const bool hasOutline = p.outlineWidth > 0 && p.outlineColor.a > 0.002f;
        if (p.kind == PartKind::Polyline) {
            if (hasOutline)
                AppendStroke(mesh, pts, (p.width + 2 * p.outlineWidth) * s, shade(p.outlineColor, false),
                             p.closed, feather, sc);
            AppendStroke(mesh, pts, p.width * s, shade(p.fill, true), p.closed, hasOutline ? 0.0f : feather,
                         sc);
            continue;
        }
        if (pts.size() < 3) continue;
        float area = 0;
        for (size_t i = 0; i < pts.size(); ++i) {
            const Vec2 a = pts[i], b = pts[i + 1 < pts.size() ? i + 1 : 0];
            area += a.x * b.y - b.x * a.y;
        }
        bool strokedSame = false;  // the outline's corner offsets are those of pts
        // Small on a coarse screen, outline and all.
        bool small = false;
        if (ds.Coarse() && hasOutline) {
            Vec2 lo = pts[0], hi = pts[0];
            for (Vec2 q : pts) {
                lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
                hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
            }
            small =
                (std::max(hi.x - lo.x, hi.y - lo.y) + 2 * p.outlineWidth * s) * ds.pixels < kSmallPartPixels;
        }
        bool fillOverOutline = false;  // an opaque fill on a small part: no soft rim inside the outline
        if (hasOutline) {
            // The inner soft edge of the outline lies under the fill: when that is opaque and
            // wide enough to cover it, it would never be seen.
            int hidden = 0;
            if (feather > 0 && figureAlpha >= 0.999f && opacity >= 0.999f &&
                shade(p.fill, true).a >= 0.999f &&
                (p.gradient == GradientKind::None || shade(p.gradientColor, true).a >= 0.999f)) {
                // How far in the fill surely reaches, in the bone's space: the inradius of an
                // ellipse or capsule, half a polygon's clearance (its corners are measured, not
                // the stretches between them).
                float reach = 0;
                if (p.kind == PartKind::Ellipse) reach = std::min(p.radii.x, p.radii.y);
                if (p.kind == PartKind::Capsule) reach = std::max(0.0f, std::min(p.radii.x, p.radii.y));
                if (p.kind == PartKind::Polygon) reach = p.clearance * 0.5f;
                // The soft edge reaches half the outline and a pixel in, up to 1 / 0.55 times
                // that at mitred corners; the matrix shrinks distances by at most its least stretch.
                const float sq = m.a * m.a + m.b * m.b + m.c * m.c + m.d * m.d, det = m.a * m.d - m.b * m.c;
                const float least = std::sqrt(
                    std::max(0.0f, (sq - std::sqrt(std::max(0.0f, sq * sq - 4 * det * det))) * 0.5f));
                if (1.82f * (p.outlineWidth * s + feather) < reach * least || small)
                    hidden = area > 0 ? 1 : -1;
                fillOverOutline = small;
                // An ellipse or capsule is convex: its soft edge is hidden wherever the edge's
                // deepest points lie inside the fill, which is worth making sure of on small ones.
                if (!hidden && (p.kind == PartKind::Ellipse || p.kind == PartKind::Capsule) &&
                    DeepInside(pts, p.outlineWidth * s + feather, area > 0 ? 1.0f : -1.0f, sc))
                    hidden = area > 0 ? 1 : -1;
            }
            strokedSame = AppendStroke(mesh, pts, 2 * p.outlineWidth * s, shade(p.outlineColor, false), true,
                                       feather, sc, hidden) &&
                          sc.pts.size() == pts.size();
        }
        uint32_t base = mesh.VertexCount();
        edgeCols.resize(pts.size());
        for (size_t i = 0; i < pts.size(); ++i) edgeCols[i] = shade(GradientAt(p, local[i]), true);
        if (p.kind == PartKind::Polygon) {
            const std::vector<uint32_t>* tris = dp.triangles.empty() ? &p.triangles : &dp.triangles;
            std::vector<uint32_t> own;
            if (tris->empty()) {
                own = TriangulatePolygon(local);
                tris = &own;
            }
            for (size_t i = 0; i < pts.size(); ++i) mesh.Vertex(pts[i], edgeCols[i]);
            for (uint32_t i : *tris)
                if (i < pts.size()) *mesh.i.Add(1) = base + i;
        } else if (p.gradient == GradientKind::None) {
            // Convex shapes of one colour: a strip zig-zagging down from the topmost point, so
            // each row of pixels meets one or two triangles, not a fan's dozens.
            uint32_t n = static_cast<uint32_t>(pts.size()), top = 0;
            for (uint32_t i = 1; i < n; ++i)
                if (pts[i].y < pts[top].y) top = i;
            for (size_t i = 0; i < pts.size(); ++i) mesh.Vertex(pts[i], edgeCols[i]);
            auto at = [&](uint32_t k) { return base + (top + k < n ? top + k : top + k - n); };
            uint32_t i = 0, j = n - 1;  // steps one way and the other from the top
            bool left = true;
            while (i + 1 < j) {
                if (left) {
                    mesh.Triangle(at(i), at(i + 1), at(j));
                    ++i;
                } else {
                    mesh.Triangle(at(i), at(j - 1), at(j));
                    --j;
                }
                left = !left;
            }
        } else {
            // A gradient is sampled at the middle too: a fan from there.
            const Vec2 c = dp.centre;
            mesh.Vertex(m.Apply(c), shade(GradientAt(p, c), true));
            for (size_t i = 0; i < pts.size(); ++i) mesh.Vertex(pts[i], edgeCols[i]);
            uint32_t n = static_cast<uint32_t>(pts.size());
            for (uint32_t i = 0; i < n; ++i)
                mesh.Triangle(base, base + 1 + i, base + 1 + (i + 1 < n ? i + 1 : 0));
        }
        // Soften the fill's rim outward (over the outline, or over what lies behind).
        if (feather > 0 && !(fillOverOutline && strokedSame)) {
            if (strokedSame)
                offs = sc.offs;
            else
                CornerOffsets(pts, true, offs, nullptr, normals);
            // For a ring of positive area (y down) the left-hand normals point inward.
            float outward = area > 0 ? -1.0f : 1.0f;
            for (auto& o : offs) o = o * outward;
            AppendFringe(mesh, pts, offs, edgeCols, feather, true);
        }
    }
}

}  // namespace lk
