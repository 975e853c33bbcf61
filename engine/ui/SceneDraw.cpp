#include "engine/ui/SceneDraw.h"

#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/AmbientTick.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/DrawStamp.h"
#include "engine/ui/InputField.h"
#include "engine/ui/SpriteMarks.h"
#include "engine/ui/Sprites.h"
#include "engine/ui/TextSizing.h"
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <typeinfo>
#include <unordered_map>

namespace lk {

namespace {

constexpr float kPi = 3.14159265358979f;
using Poly = std::vector<Vec2>;

// Which unknown sprite names this run has already warned about, so the log says it once.
struct SceneDrawWarnings {
    std::set<std::string> sprites;
};

struct LocalVertex {
    Vec2 p;
    Color c;
};
struct LocalMesh {
    std::vector<LocalVertex> v;
    std::vector<uint32_t> i;
    void Clear() {
        v.clear();
        i.clear();
    }
};

// Keeps points with Dot(p, n) >= d.
struct HalfPlane {
    Vec2 n;
    float d;
};
using Region = std::vector<HalfPlane>;  // convex: all planes hold

float Dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

float WorldScale(const Affine& m) {
    return std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
}

// The outline of a shape inside r, clockwise on screen (a positive shoelace sum, y down), and a
// point inside it that sees the whole outline, for a triangle fan.
void ShapeOutline(Shape shape, Rect r, float cornerRadius, float pixelsPerUnit, Poly& out, Vec2& centre) {
    out.clear();
    centre = r.Center();
    float rx = r.w / 2, ry = r.h / 2;
    auto segments = [&](float radius, int lo, int hi) {
        return std::clamp(static_cast<int>(radius * pixelsPerUnit * 0.5f) + 8, lo, hi);
    };
    auto arcCorners = [&](float rad) {
        rad = std::clamp(rad, 0.0f, std::min(r.w, r.h) * 0.5f);
        if (rad * pixelsPerUnit < 0.75f) {
            out = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
            return;
        }
        int per = std::clamp(static_cast<int>(rad * pixelsPerUnit * 0.3f) + 2, 2, 16);
        Vec2 cs[4] = {{r.x + rad, r.y + rad},
                      {r.x + r.w - rad, r.y + rad},
                      {r.x + r.w - rad, r.y + r.h - rad},
                      {r.x + rad, r.y + r.h - rad}};
        float start[4] = {kPi, 1.5f * kPi, 0, 0.5f * kPi};
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i <= per; ++i) {
                if (i == 0 && c > 0 && Vec2::Distance(cs[c], cs[c - 1]) < 1e-4f) continue;
                float a = start[c] + 0.5f * kPi * i / per;
                out.push_back({cs[c].x + std::cos(a) * rad, cs[c].y + std::sin(a) * rad});
            }
        if (out.size() > 1 && Vec2::Distance(out.front(), out.back()) < 1e-4f) out.pop_back();
    };
    switch (shape) {
        case Shape::Rect:
            out = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
            break;
        case Shape::RoundedRect:
            arcCorners(cornerRadius);
            break;
        case Shape::Capsule:
            arcCorners(std::min(r.w, r.h) * 0.5f);
            break;
        case Shape::Circle: {
            int n = segments(std::max(rx, ry), 16, 96);
            for (int i = 0; i < n; ++i) {
                float a = 2 * kPi * i / n;
                out.push_back({centre.x + std::cos(a) * rx, centre.y + std::sin(a) * ry});
            }
            break;
        }
        case Shape::Diamond:
            out = {{centre.x, r.y}, {r.x + r.w, centre.y}, {centre.x, r.y + r.h}, {r.x, centre.y}};
            break;
        case Shape::Triangle:
            out = {{centre.x, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
            centre = {centre.x, r.y + r.h * 2 / 3};
            break;
        case Shape::Star: {
            // Five tips, the top one straight up; the tips' span fills the rect.
            const float top = 1.0f, bottom = std::cos(kPi / 5);
            float R = std::min(rx, r.h / (top + bottom));
            float sy = (r.h / (top + bottom)) / std::max(R, 1e-6f);
            float sx = rx / (R * std::sin(2 * kPi / 5) + 1e-6f);
            Vec2 c{centre.x, r.y + R * sy};
            for (int i = 0; i < 10; ++i) {
                float a = -kPi / 2 + kPi * i / 5;
                float rad = (i % 2 == 0) ? R : R * 0.47f;
                out.push_back({c.x + std::cos(a) * rad * sx, c.y + std::sin(a) * rad * sy});
            }
            centre = c;
            break;
        }
        case Shape::Heart: {
            // The classic heart curve spans x in [-16, 16] and y in [-12, 17] (y down).
            int n = segments(std::max(rx, ry), 32, 96);
            float sx = r.w / 32, sy = r.h / 29;
            Vec2 o{centre.x, r.y + 12 * sy};
            for (int i = 0; i < n; ++i) {
                float t = 2 * kPi * i / n;
                float s = std::sin(t);
                float x = 16 * s * s * s;
                float y = -(13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t));
                out.push_back({o.x + x * sx, o.y + y * sy});
            }
            centre = o;
            break;
        }
    }
    float area = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const Vec2 &a = out[i], &b = out[(i + 1) % out.size()];
        area += a.x * b.y - b.x * a.y;
    }
    if (area < 0) std::reverse(out.begin(), out.end());
}

// Outward mitre directions of a clockwise outline, one per point (length 1 / cos of half the turn).
void Mitres(const Poly& p, Poly& out) {
    size_t n = p.size();
    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
        Vec2 d0 = (p[i] - p[i > 0 ? i - 1 : n - 1]).Normalized(),
             d1 = (p[i + 1 < n ? i + 1 : 0] - p[i]).Normalized();
        Vec2 n0{d0.y, -d0.x}, n1{d1.y, -d1.x};
        Vec2 bis = (n0 + n1).Normalized();
        if (bis.Length() < 0.5f) bis = n0;
        float c = std::max(0.35f, Dot(bis, n0));
        out[i] = bis * (1.0f / c);
    }
}

void Offset(const Poly& p, const Poly& mitres, float d, Poly& out) {
    out.resize(p.size());
    for (size_t i = 0; i < p.size(); ++i) out[i] = p[i] + mitres[i] * d;
}

// Top-to-bottom gradient over the rect.
struct Gradient {
    Color top, bottom;
    float y0, h;
    Color At(float y) const { return h > 0 ? Color::Lerp(top, bottom, Clamp01((y - y0) / h)) : top; }
};

// A convex outline as a strip zig-zagging down from its topmost point: a software rasterizer
// then meets each row in one or two triangles, where a fan from the centre has dozens of slivers.
void AddStrip(LocalMesh& m, const Poly& rim, const Gradient& g) {
    uint32_t n = static_cast<uint32_t>(rim.size());
    uint32_t top = 0;
    for (uint32_t i = 1; i < n; ++i)
        if (rim[i].y < rim[top].y) top = i;
    uint32_t base = static_cast<uint32_t>(m.v.size());
    for (auto& q : rim) m.v.push_back({q, g.At(q.y)});
    auto at = [&](uint32_t k) { return base + (top + k < n ? top + k : top + k - n); };
    uint32_t i = 0, j = n - 1;  // steps clockwise and anticlockwise from the top
    bool left = true;
    while (i + 1 < j) {
        if (left) {
            m.i.insert(m.i.end(), {at(i), at(i + 1), at(j)});
            ++i;
        } else {
            m.i.insert(m.i.end(), {at(i), at(j - 1), at(j)});
            --j;
        }
        left = !left;
    }
}

bool IsConvexShape(Shape s) {
    return s != Shape::Star && s != Shape::Heart;
}

void AddFan(LocalMesh& m, Vec2 centre, const Poly& rim, const Gradient& g) {
    uint32_t base = static_cast<uint32_t>(m.v.size());
    m.v.push_back({centre, g.At(centre.y)});
    for (auto& q : rim) m.v.push_back({q, g.At(q.y)});
    uint32_t n = static_cast<uint32_t>(rim.size());
    for (uint32_t i = 0; i < n; ++i) m.i.insert(m.i.end(), {base, base + 1 + i, base + 1 + (i + 1) % n});
}

// A band between two outlines of the same point count; colours per point from the callbacks.
template <class FO, class FI>
void AddRing(LocalMesh& m, const Poly& outer, const Poly& inner, FO outerColor, FI innerColor) {
    uint32_t n = static_cast<uint32_t>(outer.size());
    uint32_t bo = static_cast<uint32_t>(m.v.size());
    for (uint32_t i = 0; i < n; ++i) m.v.push_back({outer[i], outerColor(i)});
    uint32_t bi = static_cast<uint32_t>(m.v.size());
    for (uint32_t i = 0; i < n; ++i) m.v.push_back({inner[i], innerColor(i)});
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t j = i + 1 < n ? i + 1 : 0;
        m.i.insert(m.i.end(), {bi + i, bo + i, bo + j, bi + i, bo + j, bi + j});
    }
}

Vec2 RadialDir(float deg) {
    float a = deg * kPi / 180;
    return {std::sin(a), -std::cos(a)};  // 0 = up, clockwise on screen
}

// The part of the rect a fill amount keeps, as convex pieces; empty means all of it.
std::vector<Region> FillRegions(const Image& img, Rect r) {
    std::vector<Region> out;
    float f = Clamp01(img.fillAmount);
    switch (img.fillMethod) {
        case FillMethod::None:
            break;
        case FillMethod::Horizontal:
            if (img.fillFromEnd)
                out.push_back({{{1, 0}, r.x + r.w * (1 - f)}});
            else
                out.push_back({{{-1, 0}, -(r.x + r.w * f)}});
            break;
        case FillMethod::Vertical:
            if (img.fillFromEnd)
                out.push_back({{{0, -1}, -(r.y + r.h * f)}});
            else
                out.push_back({{{0, 1}, r.y + r.h * (1 - f)}});
            break;
        case FillMethod::Radial360: {
            Vec2 c = r.Center();
            float sweep = 360 * f;
            float a0 = img.fillFromEnd ? 360 - sweep : 0;
            // Pieces of at most 90 degrees, each a convex wedge.
            for (float s = 0; s < sweep - 1e-3f; s += 90) {
                float e = std::min(sweep, s + 90);
                Vec2 ds = RadialDir(a0 + s), de = RadialDir(a0 + e);
                Vec2 n1{-ds.y, ds.x}, n2{de.y, -de.x};
                out.push_back({{n1, Dot(c, n1)}, {n2, Dot(c, n2)}});
            }
            break;
        }
    }
    return out;
}

bool FillHidesAll(const Image& img) {
    return img.fillMethod != FillMethod::None && img.fillAmount <= 0;
}
bool FillKeepsAll(const Image& img) {
    return img.fillMethod == FillMethod::None || img.fillAmount >= 1;
}

// Appends the local mesh mapped by m (then moved by a canvas offset), cut to the regions.
void Emit(DrawList& dl, const LocalMesh& mesh, const Affine& m, Vec2 worldOffset,
          const std::vector<Region>& regions) {
    thread_local std::vector<DrawVertex> verts;
    thread_local std::vector<uint32_t> idx;
    verts.clear();
    idx.clear();
    auto put = [&](const LocalVertex& v) {
        verts.push_back({m.Apply(v.p) + worldOffset, v.c});
        return static_cast<uint32_t>(verts.size() - 1);
    };
    if (regions.empty()) {
        for (auto& v : mesh.v) put(v);
        dl.AddMesh(verts, mesh.i);
        return;
    }
    std::vector<LocalVertex> poly, next;
    for (size_t t = 0; t + 2 < mesh.i.size(); t += 3) {
        for (const Region& reg : regions) {
            poly = {mesh.v[mesh.i[t]], mesh.v[mesh.i[t + 1]], mesh.v[mesh.i[t + 2]]};
            for (const HalfPlane& h : reg) {
                next.clear();
                for (size_t k = 0; k < poly.size(); ++k) {
                    const LocalVertex& a = poly[k];
                    const LocalVertex& b = poly[(k + 1) % poly.size()];
                    float da = Dot(a.p, h.n) - h.d, db = Dot(b.p, h.n) - h.d;
                    if (da >= 0) next.push_back(a);
                    if ((da >= 0) != (db >= 0)) {
                        float u = da / (da - db);
                        next.push_back({Vec2::Lerp(a.p, b.p, u), Color::Lerp(a.c, b.c, u)});
                    }
                }
                poly.swap(next);
                if (poly.size() < 3) break;
            }
            if (poly.size() < 3) continue;
            uint32_t first = put(poly[0]);
            for (size_t k = 1; k < poly.size(); ++k) put(poly[k]);
            for (uint32_t k = 1; k + 1 < poly.size(); ++k)
                idx.insert(idx.end(), {first, first + k, first + k + 1});
        }
    }
    if (!idx.empty()) dl.AddMesh(verts, idx);
}

Color ShadowColor(const Image& img) {
    return {0.04f, 0.02f, 0.08f, 0.38f * img.color.a};
}
Vec2 ShadowOffset(float shadow) {
    return {shadow * 0.3f, shadow * 0.55f};
}

void DrawSpriteImage(DrawList& dl, const Image& img, const Affine& m, Rect r) {
    if (FillHidesAll(img)) return;
    if (FillKeepsAll(img)) {
        if (img.shadow > 0) {
            Vec2 o = ShadowOffset(img.shadow);
            DrawSpriteSilhouette(dl, img.sprite, Affine{1, 0, 0, 1, o.x, o.y} * m, r, ShadowColor(img));
        }
        DrawSprite(dl, img.sprite, m, r, img.color);
        return;
    }
    // A partly filled icon: draw it in its own space, then cut and place it like a shape.
    thread_local DrawList scratch;
    scratch.Clear();
    float ws = WorldScale(m);
    scratch.SetPixelSize(ws > 1e-6f ? dl.PixelSize() / ws : 1);
    DrawSprite(scratch, img.sprite, Affine{}, r, img.color);
    LocalMesh mesh;
    for (auto& v : scratch.Vertices()) mesh.v.push_back({v.pos, v.color});
    mesh.i = scratch.Indices();
    Emit(dl, mesh, m, {}, FillRegions(img, r));
}

}  // namespace

Rect WorldRect(const Node& n, const Affine& world) {
    Rect r = n.LocalRect();
    Vec2 c[4] = {world.Apply({r.x, r.y}), world.Apply({r.x + r.w, r.y}), world.Apply({r.x + r.w, r.y + r.h}),
                 world.Apply({r.x, r.y + r.h})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c)
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    return {x0, y0, x1 - x0, y1 - y0};
}

namespace {

// What a shape image's meshes depend on; equal keys give equal meshes.
struct ShapeKey {
    Shape shape = Shape::Rect;
    FillMethod fillMethod = FillMethod::None;
    bool fillFromEnd = false, groupOpaque = false;
    float x = 0, y = 0, w = 0, h = 0, cornerRadius = 0, worldScale = 0, pixelSize = 0, shadow = 0;
    float shadowReach = 0;  // the shadow's offset in the image's own units
    float fillAmount = 0, outlineWidth = 0;
    Color color, gradientBottom, outlineColor;
    bool operator==(const ShapeKey&) const = default;
};

struct ShapeMeshes {
    ShapeKey key;
    bool valid = false, hasShadow = false;
    LocalMesh shadow, body;
    std::vector<Region> regions;
    uint64_t lastUsed = 0;
};

// A shape image's shadow and body meshes in its own space, cut by its fill later.
void BuildShapeMeshes(const Image& img, const ShapeKey& k, Rect r, ShapeMeshes& out) {
    out.shadow.Clear();
    out.body.Clear();
    out.hasShadow = false;
    out.regions = FillKeepsAll(img) ? std::vector<Region>{} : FillRegions(img, r);
    const float ws = k.worldScale;
    const float pxPerUnit = ws / k.pixelSize;
    const float feather = 1.0f / pxPerUnit;  // one screen pixel, in local units

    thread_local Poly rim, mitres, tmpA, tmpB, tmpC;
    Vec2 centre;
    ShapeOutline(img.shape, r, img.cornerRadius, pxPerUnit, rim, centre);
    if (rim.size() < 3) return;
    Mitres(rim, mitres);

    if (img.shadow > 0) {
        // A soft shadow below and to the right: a solid core fading out over the shadow's size.
        LocalMesh& mesh = out.shadow;
        out.hasShadow = true;
        float soft = std::min(img.shadow / ws, std::min(r.w, r.h) * 0.5f);
        Color sc = ShadowColor(img);
        Color clear = sc.WithAlpha(0);
        Offset(rim, mitres, -soft * 0.5f, tmpA);
        Offset(rim, mitres, soft * 0.5f, tmpB);
        // Under an opaque convex shape most of the shadow is hidden: draw only the band that shows.
        float hidden = std::max(soft * 0.5f, k.shadowReach) + 2 * feather;
        bool opaque = img.color.a >= 0.999f && (img.color * img.gradientBottom).a >= 0.999f &&
                      k.groupOpaque && out.regions.empty() && IsConvexShape(img.shape);
        if (opaque && hidden < std::min(r.w, r.h) * 0.5f - feather) {
            Offset(rim, mitres, -hidden, tmpC);
            AddRing(
                mesh, tmpA, tmpC, [&](uint32_t) { return sc; }, [&](uint32_t) { return sc; });
        } else if (IsConvexShape(img.shape)) {
            AddStrip(mesh, tmpA, Gradient{sc, sc, 0, 0});
        } else {
            AddFan(mesh, centre, tmpA, Gradient{sc, sc, 0, 0});
        }
        AddRing(
            mesh, tmpB, tmpA, [&](uint32_t) { return clear; }, [&](uint32_t) { return sc; });
    }

    LocalMesh& mesh = out.body;
    Gradient g{img.color, img.color * img.gradientBottom, r.y, r.h};
    if (IsConvexShape(img.shape))
        AddStrip(mesh, rim, g);
    else
        AddFan(mesh, centre, rim, g);
    bool rimmed = img.outlineWidth > 0 && img.outlineColor.a > 0;
    if (rimmed) {
        float w = std::min(img.outlineWidth, std::min(r.w, r.h) * 0.5f);
        Offset(rim, mitres, -w, tmpA);
        Color oc = img.outlineColor;
        AddRing(
            mesh, rim, tmpA, [&](uint32_t) { return oc; }, [&](uint32_t) { return oc; });
    }
    // One pixel of fade outside the edge, so shapes are smooth without multisampling.
    Offset(rim, mitres, feather, tmpB);
    AddRing(
        mesh, tmpB, rim,
        [&](uint32_t i) { return (rimmed ? img.outlineColor : g.At(rim[i].y)).WithAlpha(0); },
        [&](uint32_t i) { return rimmed ? img.outlineColor : g.At(rim[i].y); });
}

// Shape meshes kept between frames by image, made again when anything they depend on changes.
struct SceneDrawCache {
    std::unordered_map<const Image*, ShapeMeshes> shapes;
    uint64_t frame = 0;
    // Entries of images gone (or not drawn) for this many frames are dropped.
    static constexpr uint64_t kKeepFrames = 300;
    void EndFrame() {
        if (++frame % kKeepFrames != 0) return;
        for (auto it = shapes.begin(); it != shapes.end();)
            it = frame - it->second.lastUsed > kKeepFrames ? shapes.erase(it) : std::next(it);
    }
};

void DrawImageWith(DrawList& dl, const Image& img, const Affine& m, Rect r, SceneDrawCache* cache) {
    if (r.w <= 0 || r.h <= 0 || img.color.a * dl.Alpha() <= 0.002f) return;
    if (!img.sprite.empty() && HasSprite(img.sprite)) {
        DrawSpriteImage(dl, img, m, r);
        return;
    }
    if (FillHidesAll(img)) return;
    float ws = WorldScale(m);
    if (ws <= 1e-6f) return;

    ShapeKey k;
    k.shape = img.shape;
    k.fillMethod = img.fillMethod;
    k.fillFromEnd = img.fillFromEnd;
    k.groupOpaque = dl.Alpha() >= 0.999f;
    k.x = r.x, k.y = r.y, k.w = r.w, k.h = r.h;
    k.cornerRadius = img.cornerRadius;
    k.worldScale = ws;
    k.pixelSize = dl.PixelSize();
    k.shadow = img.shadow;
    if (img.shadow > 0) k.shadowReach = m.Inverse().ApplyVector(ShadowOffset(img.shadow)).Length();
    k.fillAmount = img.fillMethod == FillMethod::None ? 0 : img.fillAmount;
    k.outlineWidth = img.outlineWidth;
    k.color = img.color;
    k.gradientBottom = img.gradientBottom;
    k.outlineColor = img.outlineColor;

    thread_local ShapeMeshes scratch;
    ShapeMeshes* meshes = &scratch;
    if (cache) {
        meshes = &cache->shapes[&img];
        meshes->lastUsed = cache->frame;
    }
    if (!meshes->valid || !(meshes->key == k)) {
        meshes->key = k;
        meshes->valid = true;
        BuildShapeMeshes(img, k, r, *meshes);
    }
    if (meshes->hasShadow) Emit(dl, meshes->shadow, m, ShadowOffset(img.shadow), meshes->regions);
    if (!meshes->body.v.empty()) Emit(dl, meshes->body, m, {}, meshes->regions);
}

}  // namespace

void DrawImage(DrawList& dl, const Image& img, const Affine& m, Rect r) {
    DrawImageWith(dl, img, m, r, nullptr);
}

namespace {

// What the scene walk will hand each drawable: for preparing them all ahead.
struct DrawableAt {
    IDrawable* drawable;
    Affine world;
    float opacity;
};

// What the scene walks do with a component. Looked up once per type of component: a
// dynamic_cast for each component on each walk costs more than the rest of the walk.
enum class DrawKind : uint8_t { Other, Drawable, Image, Text, Mask };
DrawKind KindOf(const Component& c) {
    struct Known {
        const std::type_info* type;
        DrawKind kind;
    };
    thread_local std::vector<Known> known;
    const std::type_info* type = &typeid(c);
    for (const Known& k : known)
        if (k.type == type) return k.kind;
    const DrawKind kind = dynamic_cast<const IDrawable*>(&c) ? DrawKind::Drawable
                          : dynamic_cast<const Image*>(&c)   ? DrawKind::Image
                          : dynamic_cast<const Text*>(&c)    ? DrawKind::Text
                          : dynamic_cast<const Mask*>(&c)    ? DrawKind::Mask
                                                             : DrawKind::Other;
    known.push_back({type, kind});
    return kind;
}

// A node's group, if it has one; most have none, and say so in their roles.
const Group* GroupOf(const Node& n) {
    return (n.Roles() & kRoleGroup) ? n.GetComponent<Group>() : nullptr;
}

// Whether an image hides every pixel of the screen's canvas: an opaque upright rectangle over
// all of it, drawn at full opacity and clipped by no mask (a card over the whole game, such as
// the opening one). Whatever was drawn before it is then never seen. Pixels only partly covered
// at a canvas edge set at a fraction of a pixel keep it from counting.
bool CoversScreen(const Image& img, const Node& n, const Affine& world, float alpha, bool clipped,
                  const ScreenInfo& screen) {
    if (clipped || alpha != 1 || img.color.a != 1 || img.gradientBottom.a != 1 || img.shape != Shape::Rect ||
        !img.sprite.empty() || !FillKeepsAll(img) || world.b != 0 || world.c != 0 || screen.scale <= 0)
        return false;
    const Rect r = WorldRect(n, world);
    const float s = screen.scale;
    return r.x * s + screen.offsetX <= std::floor(screen.offsetX) &&
           r.y * s + screen.offsetY <= std::floor(screen.offsetY) &&
           (r.x + r.w) * s + screen.offsetX >= std::ceil(screen.offsetX + screen.canvasWidth * s) &&
           (r.y + r.h) * s + screen.offsetY >= std::ceil(screen.offsetY + screen.canvasHeight * s);
}

// Walks the scene as Walker does, but only notes the drawables, their matrices and opacities,
// and the last image that hides all below it.
class DrawableFinder {
  public:
    DrawableFinder(std::vector<DrawableAt>& out, const ScreenInfo& screen) : out_(out), screen_(screen) {}
    const Image* cover = nullptr;
    size_t beneath = 0;  // the drawables found before the cover

    void Visit(const Node& n, const Affine& parentWorld) {
        if (!n.ActiveSelf() || n.IsDestroyed()) return;
        Affine world = parentWorld * n.LocalMatrix();
        bool faded = false;
        if (auto* g = GroupOf(n); g && g->Enabled()) {
            float a = std::max(0.0f, g->alpha);
            if (Alpha() * a <= 0.002f) return;
            alpha_.push_back(Alpha() * a);  // as DrawList::PushAlpha, to the bit
            faded = true;
        }
        bool masked = false;
        for (auto& c : n.Components()) {
            Component* comp = c.get();
            if (!comp->Enabled()) continue;
            switch (KindOf(*comp)) {
                case DrawKind::Drawable:
                    out_.push_back({dynamic_cast<IDrawable*>(comp), world, Alpha()});
                    break;
                case DrawKind::Image:
                    if (CoversScreen(*static_cast<const Image*>(comp), n, world, Alpha(), masks_ > 0,
                                     screen_)) {
                        cover = static_cast<const Image*>(comp);
                        beneath = out_.size();
                    }
                    break;
                case DrawKind::Mask:
                    masked = true;
                    break;
                default:
                    break;
            }
        }
        masks_ += masked;
        for (size_t i = 0; i < n.ChildCount(); ++i) Visit(*n.Child(i), world);
        masks_ -= masked;
        if (faded) alpha_.pop_back();
    }

  private:
    float Alpha() const { return alpha_.empty() ? 1.0f : alpha_.back(); }
    std::vector<DrawableAt>& out_;
    const ScreenInfo& screen_;
    std::vector<float> alpha_;
    int masks_ = 0;
};

class Walker {
  public:
    // cover: draw nothing before this image (nullptr: draw everything).
    Walker(GameContext& ctx, DrawList& dl, const Image* cover) : ctx_(ctx), dl_(dl), cover_(cover) {}

    void Visit(const Node& n, const Affine& parentWorld) {
        if (!n.ActiveSelf() || n.IsDestroyed()) return;
        Affine world = parentWorld * n.LocalMatrix();
        bool faded = false;
        if (auto* g = GroupOf(n); g && g->Enabled()) {
            float a = std::max(0.0f, g->alpha);
            if (dl_.Alpha() * a <= 0.002f) return;
            dl_.PushAlpha(a);
            faded = true;
        }
        bool masked = false;
        for (auto& c : n.Components()) {
            Component* comp = c.get();
            if (!comp->Enabled()) continue;
            const DrawKind kind = KindOf(*comp);
            if (cover_) {
                // Still under the cover: only masks matter, for the clips to pair up.
                if (comp != cover_) {
                    if (kind == DrawKind::Mask) masked = true;
                    continue;
                }
                cover_ = nullptr;
            }
            if (kind == DrawKind::Drawable) {
                dynamic_cast<IDrawable*>(comp)->Draw(dl_, world);
            } else if (kind == DrawKind::Image) {
                auto* img = static_cast<Image*>(comp);
                if (!img->sprite.empty() && !HasSprite(img->sprite) &&
                    ctx_.Statics<SceneDrawWarnings>().sprites.insert(img->sprite).second)
                    ctx_.log.Warning("No sprite named \"" + img->sprite + "\" (on " + n.name +
                                     "); drawing its shape");
                DrawImageWith(dl_, *img, world, n.LocalRect(), &ctx_.Statics<SceneDrawCache>());
                if (!img->sprite.empty()) DrawPips(*img, world, n.LocalRect());
            } else if (kind == DrawKind::Text) {
                AddText(*static_cast<Text*>(comp), n, world);
            } else if (kind == DrawKind::Mask) {
                masked = true;
            }
        }
        if (masked) dl_.PushClip(WorldRect(n, world));
        for (size_t i = 0; i < n.ChildCount(); ++i) Visit(*n.Child(i), world);
        if (masked) dl_.PopClip();
        if (faded) dl_.PopAlpha();
    }

  private:
    // The rank pips of an icon that asks for them, while colour marks are on.
    void DrawPips(const Image& img, const Affine& world, Rect r) {
        const SpriteMarks& marks = ctx_.Statics<SpriteMarks>();
        if (!marks.on || img.color.a * dl_.Alpha() <= 0.002f) return;
        const auto it = marks.pips.find(img.sprite);
        if (it == marks.pips.end() || it->second <= 0) return;
        const int count = it->second;
        const float radius = std::min(r.w, r.h) * 0.1f;
        const float gap = radius * 2.4f;
        const float y = r.y + r.h - radius * 1.1f;
        const float x0 = r.x + r.w / 2 - gap * static_cast<float>(count - 1) / 2;
        const Color fill = Color{1, 0.95f, 0.84f, 1}, rim = Color{0.1f, 0.06f, 0.12f, 1};
        for (int i = 0; i < count; ++i) {
            const Vec2 c{x0 + gap * static_cast<float>(i), y};
            dl_.AddEllipse(world, c, {radius * 1.3f, radius * 1.3f}, rim, rim);
            dl_.AddEllipse(world, c, {radius, radius}, fill, fill);
        }
    }

    void AddText(const Text& t, const Node& n, const Affine& world) {
        if (t.text.empty()) return;
        TextCommand cmd;
        cmd.text = t.text;
        cmd.box = WorldRect(n, world);
        cmd.scale = world.Scale();
        const bool typed = n.Parent() && n.Parent()->GetComponent<InputField>();
        cmd.fontSize = typed ? t.fontSize : t.fontSize * ctx_.Statics<TextSizing>().factor;
        cmd.minFontSize = std::min(t.minFontSize, t.fontSize);
        cmd.bold = t.bold;
        cmd.wrap = t.wrap;
        cmd.hAlign = static_cast<int>(t.hAlign);
        cmd.vAlign = static_cast<int>(t.vAlign);
        cmd.color = t.color;
        cmd.outlineColor = t.outlineColor;
        cmd.outlineWidth = t.outlineWidth;
        cmd.maxVisibleCharacters = t.maxVisibleCharacters;
        cmd.richText = t.richText;
        dl_.AddText(cmd);
    }

    GameContext& ctx_;
    DrawList& dl_;
    const Image* cover_;
};

// Walks the scene as Walker does and folds into a stamp all that Walker reads, in its order.
class Stamper {
  public:
    Stamper(const ScreenInfo& screen, float pixelSize, MotionWatch* motion, bool tick)
        : screen_(screen), pixelSize_(pixelSize), motion_(motion), tick_(tick) {}
    bool known = true;
    const DrawStamp& Stamp() const { return s_; }

    void Visit(const Node& n, const Affine& parentWorld) {
        if (!n.ActiveSelf() || n.IsDestroyed()) return;
        const Affine world = parentWorld * n.LocalMatrix();
        s_.AddPointer(&n);
        s_.Add(world);
        s_.Add(n.size);
        s_.Add(n.pivot);
        bool faded = false;
        if (auto* g = GroupOf(n); g && g->Enabled()) {
            const float a = std::max(0.0f, g->alpha);
            s_.Add(a);
            if (Alpha() * a <= 0.002f) return;
            alpha_.push_back(Alpha() * a);
            faded = true;
        }
        if (motion_) Watch(n, world);  // what a group hides does not move on the screen
        bool masked = false;
        for (auto& c : n.Components()) {
            const Component* comp = c.get();
            if (!comp->Enabled()) continue;
            const DrawKind kind = KindOf(*comp);
            if (kind == DrawKind::Drawable) {
                s_.AddPointer(comp);
                s_.Add(Alpha());
                const auto* d = dynamic_cast<const IDrawable*>(comp);
                DrawStamp own;
                if (!d->StampDraw(own, world, pixelSize_)) known = false;
                s_.Add(own.Value());
                if (motion_) Watch(*d, own.Value());
            } else if (kind == DrawKind::Image) {
                auto* img = static_cast<const Image*>(comp);
                // What lies under a cover is never seen: only what comes after it counts.
                if (CoversScreen(*img, n, world, Alpha(), masks_ > 0, screen_)) {
                    s_ = DrawStamp{};
                    known = true;
                    if (motion_) motion_->fast = false;  // what moved under it is not seen
                    s_.AddPointer(&n);
                    s_.Add(world);
                    s_.Add(n.size);
                    s_.Add(n.pivot);
                }
                s_.AddPointer(comp);
                AddImage(*img);
            } else if (kind == DrawKind::Text) {
                s_.AddPointer(comp);
                AddText(*static_cast<const Text*>(comp), n);
            } else {
                s_.AddPointer(comp);
                if (kind == DrawKind::Mask) masked = true;
            }
        }
        s_.Add(static_cast<uint64_t>(n.ChildCount()));
        masks_ += masked;
        for (size_t i = 0; i < n.ChildCount(); ++i) Visit(*n.Child(i), world);
        masks_ -= masked;
        if (faded) alpha_.pop_back();
    }

  private:
    float Alpha() const { return alpha_.empty() ? 1.0f : alpha_.back(); }
    // A node is fast when a corner of it has come far from where it was at the last tick.
    void Watch(const Node& n, const Affine& world) {
        const Vec2 a{world.tx, world.ty}, b = world.Apply(n.size);
        const size_t i = node_++;
        if (i < motion_->nodes.size() && motion_->nodes[i] == &n) {
            const float moved = std::max(Vec2::Distance(a, motion_->points[2 * i]),
                                         Vec2::Distance(b, motion_->points[2 * i + 1]));
            if (moved * screen_.scale > MotionWatch::kFastPixels) motion_->fast = true;
        }
        if (tick_) {
            motion_->nextNodes.push_back(&n);
            motion_->nextPoints.push_back(a);
            motion_->nextPoints.push_back(b);
        }
    }
    // A drawable is fast when it draws anything new and does not move slowly.
    void Watch(const IDrawable& d, uint64_t own) {
        const size_t i = drawable_++;
        if (i < motion_->drawables.size() && motion_->drawables[i].first == &d &&
            motion_->drawables[i].second != own && !d.MovesSlowly())
            motion_->fast = true;
        motion_->nextDrawables.push_back({&d, own});
    }
    void AddImage(const Image& img) {
        s_.Add(Alpha());
        s_.Add(img.color);
        s_.Add(img.sprite);
        s_.Add(static_cast<int>(img.shape));
        s_.Add(img.cornerRadius);
        s_.Add(img.fillAmount);
        s_.Add(static_cast<int>(img.fillMethod));
        s_.Add(img.fillFromEnd);
        s_.Add(img.outlineColor);
        s_.Add(img.outlineWidth);
        s_.Add(img.shadow);
        s_.Add(img.gradientBottom);
    }
    void AddText(const Text& t, const Node& n) {
        s_.Add(Alpha());
        s_.Add(t.color);
        s_.Add(t.text);
        s_.Add(t.fontSize);
        s_.Add(t.minFontSize);
        s_.Add(t.bold);
        s_.Add(t.wrap);
        s_.Add(static_cast<int>(t.hAlign));
        s_.Add(static_cast<int>(t.vAlign));
        s_.Add(t.outlineColor);
        s_.Add(t.outlineWidth);
        s_.Add(t.maxVisibleCharacters);
        s_.Add(t.richText);
        if (!t.text.empty()) s_.Add(n.Parent() && n.Parent()->GetComponent<InputField>());
    }

    DrawStamp s_;
    const ScreenInfo& screen_;
    float pixelSize_;
    MotionWatch* motion_;
    bool tick_;  // a new ambient tick: the nodes' places are kept for the next ones
    size_t node_ = 0, drawable_ = 0;
    std::vector<float> alpha_;
    int masks_ = 0;
};

// Canvas units a screen pixel spans: what the draw list is built at, and so what its stamp keys on.
float PixelSizeOf(const ScreenInfo& screen) {
    return screen.scale > 0 ? 1.0f / screen.scale : 1.0f;
}

}  // namespace

bool StampScene(GameContext& ctx, uint64_t& stamp) {
    return StampScene(ctx, stamp, nullptr);
}

bool StampScene(GameContext& ctx, uint64_t& stamp, MotionWatch* motion) {
    DrawStamp s;
    const float pixelSize = PixelSizeOf(ctx.screen);
    s.Add(pixelSize);
    s.Add(ctx.Statics<TextSizing>().factor);
    s.Add(static_cast<uint64_t>(SpriteNames().size()));
    const SpriteMarks& marks = ctx.Statics<SpriteMarks>();
    s.Add(marks.on);
    if (marks.on)
        for (const auto& [name, pips] : marks.pips) {
            s.Add(name);
            s.Add(pips);
        }
    const Node& root = ctx.GetScene().Root();
    const Affine base = root.LocalMatrix();
    const int64_t tick = AmbientTick(ctx);
    const bool newTick = motion && tick != motion->tick;
    if (motion) {
        motion->fast = false;
        motion->nextNodes.clear();
        motion->nextPoints.clear();
        motion->nextDrawables.clear();
    }
    Stamper stamper(ctx.screen, pixelSize, motion, newTick);
    for (size_t i = 0; i < root.ChildCount(); ++i) stamper.Visit(*root.Child(i), base);
    s.Add(stamper.Stamp().Value());
    if (motion) {
        if (newTick || motion->tick < 0) {
            motion->tick = tick;
            motion->nodes.swap(motion->nextNodes);
            motion->points.swap(motion->nextPoints);
        }
        motion->drawables.swap(motion->nextDrawables);
    }
    stamp = s.Value();
    return stamper.known;
}

void BuildDrawList(GameContext& ctx, DrawList& out) {
    BuildDrawList(ctx, out, ParallelFor{});
}

void BuildDrawList(GameContext& ctx, DrawList& out, const ParallelFor& parallel) {
    out.Clear();
    out.SetPixelSize(PixelSizeOf(ctx.screen));
    Scene& scene = ctx.GetScene();
    const Node& root = scene.Root();
    Affine base = root.LocalMatrix();
    thread_local std::vector<DrawableAt> found;
    std::vector<DrawableAt>& drawables = found;  // this thread's list, for the other threads too
    drawables.clear();
    DrawableFinder finder(drawables, ctx.screen);
    for (size_t i = 0; i < root.ChildCount(); ++i) finder.Visit(*root.Child(i), base);
    if (parallel) {
        // Those under a cover are never drawn.
        const size_t first = finder.cover ? finder.beneath : 0;
        const float pixelSize = out.PixelSize();
        const uint64_t generation = out.Generation();
        parallel(static_cast<int>(drawables.size() - first), [&](int i) {
            const DrawableAt& d = drawables[first + static_cast<size_t>(i)];
            d.drawable->Prepare(d.world, pixelSize, d.opacity, generation);
        });
    }
    Walker w(ctx, out, finder.cover);
    for (size_t i = 0; i < root.ChildCount(); ++i) w.Visit(*root.Child(i), base);
    ctx.Statics<SceneDrawCache>().EndFrame();
}

}  // namespace lk
