/*
 * Collects triangles, texts and icons into flat arrays plus a list of commands that refer into
 * them in drawing order. The shapes end in one pattern: BeginMesh notes where the index array
 * stands, vertices and indices are appended, and EndMesh turns the new indices into a command or
 * lengthens the last one. Shapes given with an Affine are mapped to canvas pixels first. The clip
 * and alpha in force are read when something is added, so pushes and pops must surround the Add
 * calls they are meant for. SameAs then compares two finished lists.
 */
#include "engine/ui/DrawList.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace lk {

namespace {
constexpr float kPi = 3.14159265358979f;
// More segments for larger ellipses, judged by the larger radius after scaling: 10 pixels give 6 +
// 8 = 14, 3 pixels are raised to 12, and 100 pixels are held at 64.
int SegmentsFor(Vec2 radii, const Affine& m) {
    Vec2 s = m.Scale();
    float r = std::max(radii.x * s.x, radii.y * s.y);
    return std::clamp(static_cast<int>(r * 0.6f) + 8, 12, 64);
}
}  // namespace

// The counter is atomic, so lists made on different threads still get distinct numbers. It starts
// at 1.
uint64_t DrawList::NewGeneration() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1);
}

// Takes a new generation so that work prepared for the old contents no longer matches. Emptying
// the two stacks also drops pushes that were never popped.
void DrawList::Clear() {
    generation_ = NewGeneration();
    verts_.clear();
    idx_.clear();
    cmds_.clear();
    texts_.clear();
    sprites_.clear();
    clips_.clear();
    clipStack_.clear();
    alpha_.clear();
}

namespace {
// Bitwise, so 0.0 and -0.0 count as different while two NaNs with the same bits count as equal.
bool SameRect(const Rect& a, const Rect& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
// Has to name every field of TextCommand: one added there but not here could change without SameAs
// noticing. The same holds for SameSprite.
bool SameText(const TextCommand& a, const TextCommand& b) {
    return a.text == b.text && SameRect(a.box, b.box) && a.scale == b.scale && a.fontSize == b.fontSize &&
           a.minFontSize == b.minFontSize && a.bold == b.bold && a.wrap == b.wrap && a.hAlign == b.hAlign &&
           a.vAlign == b.vAlign && a.color == b.color && a.outlineColor == b.outlineColor &&
           a.outlineWidth == b.outlineWidth && a.maxVisibleCharacters == b.maxVisibleCharacters &&
           a.richText == b.richText;
}
bool SameSprite(const SpriteCommand& a, const SpriteCommand& b) {
    return a.name == b.name && SameRect(a.box, b.box) && a.tint == b.tint && a.silhouette == b.silhouette;
}
// For elements that hold strings, which cannot be compared as raw bytes because equal strings may
// keep their characters at different addresses.
template <class T, class F>
bool SameEach(const std::vector<T>& a, const std::vector<T>& b, F same) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!same(a[i], b[i])) return false;
    return true;
}
}  // namespace

// The generation is left out because it differs between any two fillings. The clip and alpha
// stacks are left out too, as their effect is already in the commands and colours.
bool DrawList::SameAs(const DrawList& o) const {
    // Bit for bit: cheaper than comparing floats, and a difference only costs a redraw.
    auto same = [](const auto& a, const auto& b) {
        // Sizes come first so that memcmp never reads past the shorter array; an empty vector may
        // have a null data pointer, which memcmp must not be given.
        return a.size() == b.size() &&
               (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
    };
    return pixelSize_ == o.pixelSize_ && cmds_ == o.cmds_ && same(idx_, o.idx_) && same(verts_, o.verts_) &&
           same(clips_, o.clips_) && SameEach(sprites_, o.sprites_, SameSprite) &&
           SameEach(texts_, o.texts_, SameText);
}

// Only remembers a position. Begin and End pairs must not nest, or the outer EndMesh would claim
// the inner one's indices a second time.
uint32_t DrawList::BeginMesh() {
    return static_cast<uint32_t>(idx_.size());
}

// Adjoining meshes under one clip become a single command: if the last one covers indices 0 to 5
// and a triangle is added at 6, its count grows from 6 to 9.
void DrawList::EndMesh(uint32_t firstIndex) {
    uint32_t count = static_cast<uint32_t>(idx_.size()) - firstIndex;
    if (count == 0) return;
    int clip = clipStack_.empty() ? -1 : clipStack_.back();
    // Clips are compared by index, not by rectangle, so pushing an equal rectangle again starts a
    // new command. A text or sprite in between also does, which keeps the drawing order.
    if (!cmds_.empty() && cmds_.back().kind == Command::Mesh && cmds_.back().clipIndex == clip &&
        cmds_.back().firstIndex + cmds_.back().indexCount == firstIndex) {
        cmds_.back().indexCount += count;
        return;
    }
    Command c{Command::Mesh};
    c.firstIndex = firstIndex;
    c.indexCount = count;
    c.clipIndex = clip;
    cmds_.push_back(c);
}

// Applies the current alpha itself, so callers pass their colours unmultiplied.
uint32_t DrawList::Vert(Vec2 p, Color c) {
    verts_.push_back({p, Tint(c)});
    return static_cast<uint32_t>(verts_.size() - 1);
}

void DrawList::AddTriangle(Vec2 a, Vec2 b, Vec2 c, Color col) {
    AddTriangle(a, b, c, col, col, col);
}

void DrawList::AddTriangle(Vec2 a, Vec2 b, Vec2 c, Color ca, Color cb, Color cc) {
    // Dropped only when all three corners are practically invisible, since one visible corner
    // still shows as a fade. A colour alpha of 0.01 under a current alpha of 0.1 gives 0.001 and
    // is skipped.
    if (ca.a * Alpha() <= 0.002f && cb.a * Alpha() <= 0.002f && cc.a * Alpha() <= 0.002f) return;
    uint32_t f = BeginMesh();
    uint32_t i = Vert(a, ca), j = Vert(b, cb), k = Vert(c, cc);
    idx_.insert(idx_.end(), {i, j, k});
    EndMesh(f);
}

// The corners must go round the outline in order, because the quad is split along the diagonal
// from a to c.
void DrawList::AddQuad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color col) {
    if (col.a * Alpha() <= 0.002f) return;
    uint32_t f = BeginMesh();
    uint32_t i = Vert(a, col), j = Vert(b, col), k = Vert(c, col), l = Vert(d, col);
    idx_.insert(idx_.end(), {i, j, k, i, k, l});
    EndMesh(f);
}

void DrawList::AddConvexPolygon(const std::vector<Vec2>& pts, Color col) {
    if (pts.size() < 3 || col.a * Alpha() <= 0.002f) return;
    uint32_t f = BeginMesh();
    uint32_t base = static_cast<uint32_t>(verts_.size());
    for (auto& p : pts) Vert(p, col);
    // A fan from the first point: five points give 0 1 2, 0 2 3 and 0 3 4. On a concave outline
    // these triangles could cover area outside it.
    for (uint32_t i = 1; i + 1 < pts.size(); ++i) idx_.insert(idx_.end(), {base, base + i, base + i + 1});
    EndMesh(f);
}

void DrawList::AddRadialPolygon(Vec2 centre, const std::vector<Vec2>& rim, Color centreCol, Color rimCol) {
    if (rim.size() < 3) return;
    if (centreCol.a * Alpha() <= 0.002f && rimCol.a * Alpha() <= 0.002f) return;
    uint32_t f = BeginMesh();
    uint32_t c = Vert(centre, centreCol);
    uint32_t base = static_cast<uint32_t>(verts_.size());
    for (auto& p : rim) Vert(p, rimCol);
    uint32_t n = static_cast<uint32_t>(rim.size());
    // The modulo closes the ring: with four rim points the last triangle joins point 3 back to
    // point 0.
    for (uint32_t i = 0; i < n; ++i) idx_.insert(idx_.end(), {c, base + i, base + (i + 1) % n});
    EndMesh(f);
}

// Each segment becomes a separate rectangle of four vertices; joints share none. A closed line has
// one more segment, from the last point to the first.
void DrawList::AddPolyline(const std::vector<Vec2>& pts, float width, Color col, bool closed) {
    size_t n = pts.size();
    if (n < 2 || width <= 0 || col.a * Alpha() <= 0.002f) return;
    float hw = width * 0.5f;
    uint32_t f = BeginMesh();
    size_t segs = closed ? n : n - 1;
    for (size_t i = 0; i < segs; ++i) {
        Vec2 a = pts[i], b = pts[(i + 1) % n];
        Vec2 d = (b - a).Normalized();
        Vec2 nrm{-d.y * hw, d.x * hw};
        // Extend each segment by half the width so joints overlap instead of cracking.
        Vec2 ext = d * hw * 0.9f;
        // With width 10 each end moves out by 4.5 pixels. The free ends of an open line move too,
        // so it reaches a little beyond its points.
        Vec2 a2 = a - ext, b2 = b + ext;
        uint32_t i0 = Vert(a2 + nrm, col), i1 = Vert(b2 + nrm, col), i2 = Vert(b2 - nrm, col),
                 i3 = Vert(a2 - nrm, col);
        idx_.insert(idx_.end(), {i0, i1, i2, i0, i2, i3});
    }
    EndMesh(f);
}

void DrawList::AddMesh(const std::vector<DrawVertex>& verts, const std::vector<uint32_t>& idx) {
    AddMesh(verts.data(), verts.size(), idx.data(), idx.size());
}

// The given indices count from the mesh's own first vertex and are shifted to where its vertices
// land: with 100 vertices already here, index 2 becomes 102. The arrays must not be this list's
// own, since a vector cannot insert from itself while growing.
void DrawList::AddMesh(const DrawVertex* verts, size_t vertexCount, const uint32_t* idx, size_t indexCount) {
    uint32_t f = BeginMesh();
    const uint32_t base = static_cast<uint32_t>(verts_.size());
    verts_.insert(verts_.end(), verts, verts + vertexCount);
    // The vertices are copied without going through Vert, so the current alpha is applied here.
    if (const float alpha = Alpha(); alpha != 1.0f)
        for (size_t k = base; k < verts_.size(); ++k) verts_[k].color.a *= alpha;
    const size_t at = idx_.size();
    idx_.insert(idx_.end(), idx, idx + indexCount);
    for (size_t k = at; k < idx_.size(); ++k) idx_[k] += base;
    EndMesh(f);
}

void DrawList::AddText(const TextCommand& t) {
    if (t.text.empty() || t.color.a * Alpha() <= 0.002f) return;
    // The alpha is worked into a copy, for fill and outline alike, because the stack will have
    // changed by the time the list is drawn.
    TextCommand copy = t;
    copy.color.a *= Alpha();
    copy.outlineColor.a *= Alpha();
    texts_.push_back(std::move(copy));
    Command c{Command::Text};
    c.textIndex = static_cast<uint32_t>(texts_.size() - 1);
    c.clipIndex = clipStack_.empty() ? -1 : clipStack_.back();
    cmds_.push_back(c);
}

void DrawList::AddSprite(const SpriteCommand& s) {
    if (s.name.empty() || s.tint.a * Alpha() <= 0.002f || s.box.w <= 0) return;
    SpriteCommand copy = s;
    copy.tint.a *= Alpha();
    sprites_.push_back(std::move(copy));
    Command c{Command::Sprite};
    c.textIndex = static_cast<uint32_t>(sprites_.size() - 1);
    c.clipIndex = clipStack_.empty() ? -1 : clipStack_.back();
    cmds_.push_back(c);
}

void DrawList::AddRect(const Affine& m, Rect r, Color top, Color bottom) {
    Vec2 a = m.Apply({r.x, r.y}), b = m.Apply({r.x + r.w, r.y}), c = m.Apply({r.x + r.w, r.y + r.h}),
         d = m.Apply({r.x, r.y + r.h});
    if (top == bottom) {
        AddQuad(a, b, c, d, top);
        return;
    }
    // Both triangles have the same colours at the ends of their shared edge a to c, so the
    // gradient meets there without a step.
    AddTriangle(a, b, c, top, top, bottom);
    AddTriangle(a, c, d, top, bottom, bottom);
}

namespace {
// The outline of a rounded rectangle, clockwise from the top-left arc.
std::vector<Vec2> RoundedOutline(Rect r, float radius, int perCorner) {
    // A corner can take at most half the shorter side: radius 30 on a 100 by 40 rectangle becomes
    // 20.
    radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) * 0.5f);
    std::vector<Vec2> pts;
    if (radius <= 0.5f) return {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    Vec2 centres[4] = {{r.x + radius, r.y + radius},
                       {r.x + r.w - radius, r.y + radius},
                       {r.x + r.w - radius, r.y + r.h - radius},
                       {r.x + radius, r.y + r.h - radius}};
    // With y growing downwards, angle pi points left and 1.5 pi points up, so each quarter turn
    // starts where the previous side ends.
    float start[4] = {kPi, 1.5f * kPi, 0, 0.5f * kPi};
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i <= perCorner; ++i) {
            // Both ends of each arc are included, so perCorner 3 gives 4 points a corner and 16 in
            // all.
            float a = start[c] + (0.5f * kPi) * i / perCorner;
            pts.push_back({centres[c].x + std::cos(a) * radius, centres[c].y + std::sin(a) * radius});
        }
    return pts;
}
}  // namespace

void DrawList::AddRoundedRect(const Affine& m, Rect r, float radius, Color top, Color bottom) {
    // Later steps rely on this: the radius clamp needs an upper bound that is not negative, and
    // the gradient divides by the height.
    if (r.w <= 0 || r.h <= 0) return;
    int per = std::clamp(static_cast<int>(radius * m.Scale().x * 0.25f) + 3, 3, 12);
    auto local = RoundedOutline(r, radius, per);
    Vec2 c = m.Apply(r.Center());
    Color mid = Color::Lerp(top, bottom, 0.5f);
    if (top == bottom) {
        std::vector<Vec2> pts;
        pts.reserve(local.size());
        for (auto& p : local) pts.push_back(m.Apply(p));
        AddConvexPolygon(pts, top);
        return;
    }
    uint32_t f = BeginMesh();
    uint32_t ci = Vert(c, mid);
    uint32_t base = static_cast<uint32_t>(verts_.size());
    // The blend uses the height in the local frame, so the gradient turns with the shape. A point
    // 10 below the top of a rectangle 40 high takes a quarter of the way to the bottom colour.
    for (auto& p : local) Vert(m.Apply(p), Color::Lerp(top, bottom, (p.y - r.y) / r.h));
    uint32_t n = static_cast<uint32_t>(local.size());
    for (uint32_t i = 0; i < n; ++i) idx_.insert(idx_.end(), {ci, base + i, base + (i + 1) % n});
    EndMesh(f);
}

void DrawList::AddRoundedRectOutline(const Affine& m, Rect r, float radius, float width, Color col) {
    int per = std::clamp(static_cast<int>(radius * m.Scale().x * 0.25f) + 3, 3, 12);
    // The path is inset by half the width so that the stroke's outer edge lies on r: width 4 on a
    // side of 100 gives a path of 96, and a radius of 10 becomes 8.
    auto local = RoundedOutline({r.x + width / 2, r.y + width / 2, r.w - width, r.h - width},
                                std::max(0.0f, radius - width / 2), per);
    std::vector<Vec2> pts;
    for (auto& p : local) pts.push_back(m.Apply(p));
    AddPolyline(pts, width * m.Scale().x, col, true);
}

void DrawList::AddEllipse(const Affine& m, Vec2 centre, Vec2 radii, Color inner, Color outer, int segments) {
    int n = segments > 0 ? segments : SegmentsFor(radii, m);
    std::vector<Vec2> rim;
    rim.reserve(n);
    for (int i = 0; i < n; ++i) {
        float a = 2 * kPi * i / n;
        rim.push_back(m.Apply({centre.x + std::cos(a) * radii.x, centre.y + std::sin(a) * radii.y}));
    }
    if (inner == outer)
        AddConvexPolygon(rim, inner);
    else
        AddRadialPolygon(m.Apply(centre), rim, inner, outer);
}

// Unlike the rounded rectangle's outline, the stroke is centred on the radii, so half its width
// lies outside them.
void DrawList::AddEllipseOutline(const Affine& m, Vec2 centre, Vec2 radii, float width, Color col,
                                 int segments) {
    int n = segments > 0 ? segments : SegmentsFor(radii, m);
    std::vector<Vec2> pts;
    for (int i = 0; i < n; ++i) {
        float a = 2 * kPi * i / n;
        pts.push_back(m.Apply({centre.x + std::cos(a) * radii.x, centre.y + std::sin(a) * radii.y}));
    }
    AddPolyline(pts, width * m.Scale().x, col, true);
}

void DrawList::AddPie(const Affine& m, Vec2 centre, Vec2 radii, float a0, float a1, Color col) {
    if (a1 <= a0) return;
    // About one step for every 6 degrees: a quarter turn takes 15 steps and 16 rim points.
    int n = std::max(2, static_cast<int>((a1 - a0) / 6.0f));
    // The centre goes first because AddConvexPolygon fans from its first point; that keeps slices
    // of more than 180 degrees correct although they are not convex.
    std::vector<Vec2> pts{m.Apply(centre)};
    for (int i = 0; i <= n; ++i) {
        float deg = a0 + (a1 - a0) * i / n;
        // Taking off 90 degrees makes 0 point up: the sine is then -1, which is towards smaller y.
        float a = (deg - 90) * kPi / 180;
        pts.push_back(m.Apply({centre.x + std::cos(a) * radii.x, centre.y + std::sin(a) * radii.y}));
    }
    AddConvexPolygon(pts, col);
}

void DrawList::AddPolygon(const Affine& m, const std::vector<Vec2>& localPts, Color col) {
    std::vector<Vec2> pts;
    pts.reserve(localPts.size());
    for (auto& p : localPts) pts.push_back(m.Apply(p));
    AddConvexPolygon(pts, col);
}

// Cuts off one corner at a time whose triangle contains no other remaining corner. An outline of n
// corners that is cut up completely gives n - 2 triangles.
void DrawList::AddSimplePolygon(const Affine& m, const std::vector<Vec2>& localPts, Color col) {
    size_t n = localPts.size();
    if (n < 3 || col.a * Alpha() <= 0.002f) return;
    std::vector<Vec2> p;
    for (auto& q : localPts) p.push_back(m.Apply(q));
    float area = 0;
    for (size_t i = 0; i < n; ++i) area += p[i].x * p[(i + 1) % n].y - p[(i + 1) % n].x * p[i].y;
    std::vector<uint32_t> order(n);
    // The sign of the area tells which way the outline runs. It is walked backwards when not
    // positive, so that a positive cross product means an outward corner below.
    for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint32_t>(area > 0 ? i : n - 1 - i);
    uint32_t f = BeginMesh();
    uint32_t base = static_cast<uint32_t>(verts_.size());
    for (auto& q : p) Vert(q, col);
    auto cross = [&](uint32_t a, uint32_t b, uint32_t c) {
        return (p[b].x - p[a].x) * (p[c].y - p[a].y) - (p[b].y - p[a].y) * (p[c].x - p[a].x);
    };
    auto inside = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t q) {
        return cross(a, b, q) >= 0 && cross(b, c, q) >= 0 && cross(c, a, q) >= 0;
    };
    size_t guard = 0;
    while (order.size() > 3 && guard++ < n * n) {
        bool clipped = false;
        for (size_t i = 0; i < order.size(); ++i) {
            uint32_t a = order[(i + order.size() - 1) % order.size()], b = order[i],
                     c = order[(i + 1) % order.size()];
            // A corner that bends inwards or lies on a straight line cannot be cut off yet; it may
            // become possible once its neighbours are gone.
            if (cross(a, b, c) <= 0) continue;
            bool ear = true;
            for (uint32_t q : order)
                if (q != a && q != b && q != c && inside(a, b, c, q)) {
                    ear = false;
                    break;
                }
            if (!ear) continue;
            idx_.insert(idx_.end(), {base + a, base + b, base + c});
            order.erase(order.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // degenerate outline: draw what we have
    }
    if (order.size() == 3) idx_.insert(idx_.end(), {base + order[0], base + order[1], base + order[2]});
    EndMesh(f);
}

// A nested clip can only narrow the one around it: 80 to 150 inside 0 to 100 leaves 80 to 100.
// Without overlap the size becomes 0, but the clip is still pushed so that the matching PopClip
// stays in step.
void DrawList::PushClip(Rect r) {
    if (!clipStack_.empty()) {
        const Rect& o = clips_[clipStack_.back()];
        float x0 = std::max(r.x, o.x), y0 = std::max(r.y, o.y);
        float x1 = std::min(r.x + r.w, o.x + o.w), y1 = std::min(r.y + r.h, o.y + o.h);
        r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    clips_.push_back(r);
    clipStack_.push_back(static_cast<int>(clips_.size() - 1));
}

void DrawList::PopClip() {
    // Only the stack shrinks; the rectangle stays in clips_ because commands refer to it by index.
    if (!clipStack_.empty()) clipStack_.pop_back();
}

void DrawList::PushAlpha(float a) {
    // Stores the running product, so Alpha needs just the top entry: 0.5 pushed inside 0.5 gives
    // 0.25, and a pop brings back 0.5.
    alpha_.push_back(Alpha() * a);
}
void DrawList::PopAlpha() {
    if (!alpha_.empty()) alpha_.pop_back();
}

}  // namespace lk
