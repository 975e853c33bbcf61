/*
 * Builds figures from vector parts. The shape functions produce point lists, and the kit's
 * builders turn points and radii into a Part through Start, then hand it to Add, which files it in
 * a plain part list or in the skin slot last chosen with Slot. Builders that return a Part& let
 * the caller adjust it in place, as Glow does. In skin mode, Slot has to come before the parts
 * meant for it.
 */
#include "game/looks/FigureKit.h"

#include <algorithm>
#include <cmath>

namespace lk {

Color Mix(Color a, Color b, float t) {
    return Color::Lerp(a, b, t);
}
float Luma(Color c) {
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

namespace shape {

Vec2 Rotate(Vec2 v, float deg) {
    float c = std::cos(Rad(deg)), s = std::sin(Rad(deg));
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
Vec2 MirrorX(Vec2 v) {
    return {-v.x, v.y};
}

Vec2 Bezier3(Vec2 a, Vec2 b, Vec2 c, Vec2 d, float t) {
    float u = 1 - t;
    return a * (u * u * u) + b * (3 * u * u * t) + c * (3 * u * t * t) + d * (t * t * t);
}

std::vector<Vec2> SampleBezier3(Vec2 a, Vec2 b, Vec2 c, Vec2 d, int n) {
    std::vector<Vec2> out;
    // The inclusive bound gives n + 1 points with both ends; n must be at least 1, as 0 would
    // divide zero by zero.
    for (int i = 0; i <= n; ++i) out.push_back(Bezier3(a, b, c, d, static_cast<float>(i) / n));
    return out;
}

std::vector<Vec2> Arc(Vec2 c, Vec2 r, float fromDeg, float toDeg, int n) {
    std::vector<Vec2> out;
    for (int i = 0; i <= n; ++i) {
        float a = Rad(fromDeg + (toDeg - fromDeg) * i / n);
        out.push_back({c.x + std::cos(a) * r.x, c.y + std::sin(a) * r.y});
    }
    return out;
}

std::vector<Vec2> EllipsePoints(Vec2 c, Vec2 r, int n, float fromDeg, float toDeg) {
    std::vector<Vec2> out = Arc(c, r, fromDeg, toDeg, n);
    // A whole turn ends where it began, so the repeated last point goes; the threshold sits just
    // under 360 to absorb rounding.
    if (std::fabs(toDeg - fromDeg) >= 359.9f) out.pop_back();
    return out;
}

std::vector<Vec2> OpenSpline(const std::vector<Vec2>& c, int perSegment) {
    std::vector<Vec2> out;
    size_t n = c.size();
    if (n < 2) return c;
    for (size_t i = 0; i + 1 < n; ++i) {
        Vec2 p0 = c[i == 0 ? 0 : i - 1], p1 = c[i], p2 = c[i + 1], p3 = c[std::min(i + 2, n - 1)];
        // Stops short of t = 1, since the next segment starts on that point; the final point is
        // added after the loop. Three controls with perSegment 4 give 2 x 4 + 1 = 9 points.
        for (int k = 0; k < perSegment; ++k) {
            float t = static_cast<float>(k) / perSegment, t2 = t * t, t3 = t2 * t;
            out.push_back((p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 +
                           (p1 * 3 - p0 - p2 * 3 + p3) * t3) *
                          0.5f);
        }
    }
    out.push_back(c.back());
    return out;
}

std::vector<Vec2> Mirrored(std::vector<Vec2> pts) {
    for (auto& p : pts) p.x = -p.x;
    std::reverse(pts.begin(), pts.end());
    return pts;
}

void Append(std::vector<Vec2>& to, const std::vector<Vec2>& more, bool skipFirst) {
    to.insert(to.end(), more.begin() + (skipFirst && !more.empty() ? 1 : 0), more.end());
}

bool InsideWithMargin(const std::vector<Vec2>& poly, Vec2 q, float margin) {
    bool inside = false;
    size_t n = poly.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        Vec2 a = poly[i], b = poly[j];
        // Even-odd test: crossings to the right of q flip the flag. Comparing both ends with the
        // same > counts a vertex shared by two edges consistently and skips level edges, so the
        // division never sees a zero height.
        if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
        Vec2 ab = b - a;
        float len2 = ab.x * ab.x + ab.y * ab.y;
        // Projects q onto the edge, clamped to its ends; a zero-length edge counts as its point a.
        // Being too close to one edge rejects q even when it is inside.
        float t = len2 > 0 ? Clamp01(((q - a).x * ab.x + (q - a).y * ab.y) / len2) : 0;
        if (Vec2::Distance(q, a + ab * t) < margin) return false;
    }
    return inside;
}

}  // namespace shape

int AddBone(SkeletonData& rig, const std::string& name, int parent, Vec2 pos, float rot, float len) {
    Bone b;
    b.name = name;
    b.parent = parent;
    b.position = pos;
    b.rotation = rot;
    b.length = len;
    rig.bones.push_back(b);
    return static_cast<int>(rig.bones.size() - 1);
}

// The kit stores the address of the list, so the list must outlive it; the shading is copied.
FigureKit::FigureKit(std::vector<Part>& parts, const FigureShading& shading)
    : parts_(&parts), shading_(shading), ink_(shading.ink) {}

FigureKit::FigureKit(const SkeletonData& rig, std::map<std::string, std::vector<Part>>& skin,
                     const FigureShading& shading)
    : rig_(&rig), skin_(&skin), shading_(shading), ink_(shading.ink) {}

void FigureKit::Slot(const char* slot) {
    slot_ = slot;
    // Indexing creates the slot's entry even if no part follows.
    if (skin_) (*skin_)[slot_];
}

int FigureKit::B(const char* bone) const {
    int b = rig_ ? rig_->FindBone(bone) : -1;
    // Without a rig, or for an unknown name, parts land on bone 0.
    return b < 0 ? 0 : b;
}

Part& FigureKit::Add(Part p) {
    if (skin_) {
        p.slot = slot_;
        auto& v = (*skin_)[slot_];
        v.push_back(std::move(p));
        // The reference points into the vector and may dangle once another part is added to the
        // same slot.
        return v.back();
    }
    parts_->push_back(std::move(p));
    return parts_->back();
}

void FigureKit::Outline(Part& p, float w) const {
    if (w <= 0) return;
    p.outlineColor = ink_;
    p.outlineWidth = w;
}

Part FigureKit::Start(const std::string& name, PartKind kind, int bone, Color fill, float ord,
                      float outline) const {
    Part p;
    p.name = name;
    p.kind = kind;
    p.bone = bone;
    p.fill = fill;
    p.drawOrder = ord;
    Outline(p, outline);
    return p;
}

Part& FigureKit::Ellipse(const std::string& name, int bone, Vec2 c, Vec2 r, Color fill, float ord,
                         float outline, float rot) {
    Part p = Start(name, PartKind::Ellipse, bone, fill, ord, outline);
    p.centre = c;
    p.radii = r;
    p.rotation = rot;
    return Add(std::move(p));
}

Part& FigureKit::Poly(const std::string& name, int bone, std::vector<Vec2> pts, Color fill, float ord,
                      float outline) {
    Part p = Start(name, PartKind::Polygon, bone, fill, ord, outline);
    p.points = std::move(pts);
    return Add(std::move(p));
}

Part& FigureKit::Capsule(const std::string& name, int bone, Vec2 a, Vec2 b, float ra, float rb, Color fill,
                         float ord, float outline) {
    Part p = Start(name, PartKind::Capsule, bone, fill, ord, outline);
    p.points = {a, b};
    p.radii = {ra, rb};
    return Add(std::move(p));
}

Part& FigureKit::Line(const std::string& name, int bone, std::vector<Vec2> pts, float width, Color col,
                      float ord, bool closed) {
    Part p = Start(name, PartKind::Polyline, bone, col, ord, 0);
    p.points = std::move(pts);
    p.width = width;
    p.closed = closed;
    return Add(std::move(p));
}

Part& FigureKit::Glow(const std::string& name, int bone, Vec2 c, Vec2 r, Color col, float ord) {
    Part& g = Ellipse(name, bone, c, r, col, ord);
    g.gradient = GradientKind::Radial;
    // Fading to the same colour at zero alpha keeps the hue out to the rim, where the gradient
    // ends.
    g.gradientColor = col.WithAlpha(0);
    g.gradientStart = c;
    g.gradientEnd = c + Vec2{r.x, 0};
    g.tintable = false;
    return g;
}

void FigureKit::Shine(int bone, Vec2 at, Vec2 radii, float ord, float alpha, float rot) {
    Ellipse("shine", bone, at, radii, shading_.white.WithAlpha(alpha), ord, 0, rot);
}

void FigureKit::Gleam(int bone, Vec2 at, Vec2 radii, float ord, float alpha) {
    Ellipse("shine", bone, at, radii, shading_.white.WithAlpha(alpha), ord, 0, -35);
    // The glint's offset and size follow the highlight: radii (10, 6) shift it by (12.5, 11.4) and
    // give it radii (3.2, 1.92).
    Ellipse("shine", bone, at + Vec2{radii.x * 1.25f, radii.y * 1.9f}, radii * 0.32f,
            shading_.white.WithAlpha(alpha + 0.15f), ord);
}

void FigureKit::Lit(Part& p, Color base, Vec2 topLeft, Vec2 bottomRight, float light, float dark) {
    p.fill = base.Shade(light);
    p.gradient = GradientKind::Linear;
    p.gradientColor = base.Shade(dark);
    p.gradientStart = topLeft;
    p.gradientEnd = bottomRight;
}

}  // namespace lk
