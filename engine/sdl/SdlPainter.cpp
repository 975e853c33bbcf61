/*
 * Draws a DrawList by one of two routes, fixed at construction: SDL render calls when there is no
 * target surface, or raster_ when there is one. Render walks the commands in order, works out the
 * clip for each and passes it on as a mesh, an icon or a text. On the surface route BeginFrame
 * opens a recording that Clear and Render add to, and Render ends it with raster_.Finish. Icons up
 * to a size limit are rasterized once per name, size and tint into a cache, and Collect frees
 * those that have gone unused.
 */
#include "engine/sdl/SdlPainter.h"

#include "engine/sdl/SoftRaster.h"
#include "engine/ui/Sprites.h"

#include <algorithm>
#include <cmath>

namespace lk {

namespace {
// The added 0.5 makes the truncating cast round to nearest: 0.5 gives 128, and 1 gives 255.5,
// which is cut to 255.
Uint8 To8(float v) {
    return static_cast<Uint8>(Clamp01(v) * 255.0f + 0.5f);
}

bool SameColor(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Triangles: SDL will draw the two as they are. Rect: they really are the halves of one box.
// Misread: SDL would fill a box although they are not its halves.
enum class PairKind { Triangles, Rect, Misread };

// SDL's software renderer draws two triangles in a row as one filled rectangle when they look
// like its halves. Its test takes the rectangle's corners from the second triangle alone and
// never checks that they are the corners the two share, so fans with axis-aligned edges (a
// diamond, a shape's centre) come out as solid boxes. This mirrors that test, to see it coming.
PairKind ClassifyPair(const SDL_Vertex* v, const int prev[3], int k0, int k1, int k2) {
    // Corners are matched by index, not by position, so two vertices at the same point under
    // different indices do not count as shared.
    int shared = 0;
    for (int j = 0; j < 3; ++j) shared += (prev[j] == k0 || prev[j] == k1 || prev[j] == k2);
    if (shared != 2) return PairKind::Triangles;
    // Looks for the new triangle's top left corner a and bottom right corner b; c is the one left
    // over. For (0,0), (10,0), (10,10) that gives a = k0, b = k2 and c = k1, which passes the
    // corner test because it has a's y and b's x.
    const SDL_FPoint p0 = v[k0].position, p1 = v[k1].position, p2 = v[k2].position;
    int a, b;
    if (p0.x <= p1.x && p0.y <= p1.y)
        a = (p0.x <= p2.x && p0.y <= p2.y) ? k0 : k2;
    else
        a = (p1.x <= p2.x && p1.y <= p2.y) ? k1 : k2;
    if (p0.x >= p1.x && p0.y >= p1.y)
        b = (p0.x >= p2.x && p0.y >= p2.y) ? k0 : k2;
    else
        b = (p1.x >= p2.x && p1.y >= p2.y) ? k1 : k2;
    int c = (k0 != a && k0 != b) ? k0 : (k1 != a && k1 != b) ? k1 : k2;
    // The previous triangle's vertex that is neither a nor b. Take a fan around (0,0) with left
    // (-5,0), top (0,-5) and right (5,0): for the second triangle a is the top and b the right,
    // but the first triangle lacks the right, so c2 comes out as the centre, the same vertex as c.
    // All corner tests still pass.
    int c2 = (prev[0] != a && prev[0] != b) ? prev[0] : (prev[1] != a && prev[1] != b) ? prev[1] : prev[2];
    const SDL_FPoint pa = v[a].position, pb = v[b].position;
    auto corner = [&](int k) {
        SDL_FPoint q = v[k].position;
        return (pa.x == q.x && pb.y == q.y) || (pa.y == q.y && pb.x == q.x);
    };
    if (!corner(c) || !corner(c2)) return PairKind::Triangles;
    if (!SameColor(v[a].color, v[b].color) || !SameColor(v[a].color, v[c].color) ||
        !SameColor(v[a].color, v[c2].color))
        return PairKind::Triangles;
    auto inPrev = [&](int k) { return prev[0] == k || prev[1] == k || prev[2] == k; };
    // True halves share both ends of the diagonal and have their third corners at different
    // points. Anything else that got this far would be filled as a box.
    bool halves = inPrev(a) && inPrev(b) &&
                  (v[c].position.x != v[c2].position.x || v[c].position.y != v[c2].position.y);
    return halves ? PairKind::Rect : PairKind::Misread;
}
}  // namespace

// The painter owns neither the renderer nor the target and frees just its cached icons. The text
// drawer gets no renderer when there is a target, so its route is settled here too.
SdlPainter::SdlPainter(SDL_Renderer* renderer, Log* log, SDL_Surface* target)
    : renderer_(renderer),
      target_(target),
      text_(target ? nullptr : renderer, log),
      raster_(target ? -1 : 0) {
    SDL_RendererInfo info;
    // The result is tested first because info is not filled in when the call fails, as it does for
    // a null renderer.
    software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // Icons inside text then stay in the list as sprites, which Render passes to DrawIcon and so
    // to the cache.
    icons_.SetDeferSprites(true);
}

// Must run while the renderer still exists, since SDL destroys a renderer's textures along with
// it.
SdlPainter::~SdlPainter() {
    for (auto& [k, t] : iconCache_) {
        if (t.tex) SDL_DestroyTexture(t.tex);
        if (t.surface) SDL_FreeSurface(t.surface);
    }
}

namespace {
constexpr int kMaxCachedIcon = 512;     // bigger icons are drawn as triangles
constexpr double kKeepIconSeconds = 4;  // unused this long: freed
double Now() {
    return static_cast<double>(SDL_GetTicks64()) / 1000.0;
}
}  // namespace

// Exchanges one surface for another but cannot change the route, and a null is ignored. Call it
// between frames: once a recording is open, raster_ has already been given the old surface.
void SdlPainter::SetTarget(SDL_Surface* target) {
    if (target_ && target) target_ = target;
}

// Clear and Render both call this; the first opens the recording and later calls return at once,
// so a Clear before Render stays in the same frame. The two icon lists are emptied only here on
// the surface route, and gather the geometry of the whole frame.
void SdlPainter::BeginFrame() {
    if (raster_.Recording()) return;
    raster_.Begin(target_);
    icons_.Clear();
    icons_.SetPixelSize(1);
    bigIcons_.Clear();
    bigIcons_.SetPixelSize(1);
}

// Finds or makes the cached picture of an icon; null when a surface or texture cannot be made, and
// then nothing is cached, so the next draw tries again. The key holds name, size, silhouette flag
// and tint, for example "|32|0|ffffff" after the name. Alpha is left out because DrawIcon applies
// it, so a fading icon needs one entry.
SdlPainter::IconTexture* SdlPainter::GetIcon(const SpriteCommand& s, int px) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "|%d|%d|%02x%02x%02x", px, s.silhouette ? 1 : 0, To8(s.tint.r),
                  To8(s.tint.g), To8(s.tint.b));
    iconKey_.assign(s.name);
    iconKey_ += buf;
    auto it = iconCache_.find(iconKey_);
    if (it != iconCache_.end()) {
        it->second.lastUsed = Now();
        return &it->second;
    }
    // One spare pixel on each side: a 32 pixel icon gets a 34 pixel surface and is drawn from
    // (1,1). DrawIcon takes the 1 off again when placing it.
    const int size = px + 2;
    SDL_Surface* layer = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!layer) return nullptr;
    SDL_FillRect(layer, nullptr, 0);
    iconScratch_.Clear();
    iconScratch_.SetPixelSize(1);
    Color opaque = s.tint.WithAlpha(1);
    Rect r{1, 1, static_cast<float>(px), static_cast<float>(px)};
    if (s.silhouette)
        DrawSpriteSilhouette(iconScratch_, s.name, Affine{}, r, opaque);
    else
        DrawSprite(iconScratch_, s.name, Affine{}, r, opaque);
    SDL_Rect all{0, 0, size, size};
    raster_.DrawTriangles(layer, all, iconScratch_.Vertices().data(), iconScratch_.Indices().data(),
                          static_cast<int>(iconScratch_.Indices().size()), true);
    // On the surface route the cache takes over the layer; otherwise the pixels are copied into a
    // texture and the layer is freed at once.
    if (target_) return &(iconCache_[iconKey_] = IconTexture{nullptr, layer, size, Now()});
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, layer);
    SDL_FreeSurface(layer);
    if (!tex) return nullptr;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    return &(iconCache_[iconKey_] = IconTexture{tex, nullptr, size, Now()});
}

// Size comes from the box's width alone, so icons are drawn square, and position and size are
// rounded to whole pixels. With x 10, width 20, scale 1.5 and offset 3, the icon is 30 pixels wide
// at 18, and its bordered picture goes to 17.
void SdlPainter::DrawIcon(const SpriteCommand& s, float scale, Vec2 offset, const SDL_Rect& clip) {
    const float x = s.box.x * scale + offset.x, y = s.box.y * scale + offset.y, w = s.box.w * scale;
    const int px = static_cast<int>(std::lround(w));
    if (px <= 0) return;
    if (px > kMaxCachedIcon) {
        // Too big to keep: straight to triangles.
        DrawList& out = target_ ? bigIcons_ : iconScratch_;
        if (!target_) iconScratch_.Clear();
        out.SetPixelSize(1);
        // On the surface route earlier big icons of this frame are still in the list, so only the
        // indices added from here on are drawn.
        const uint32_t first = static_cast<uint32_t>(out.Indices().size());
        Rect r{x, y, w, w};
        if (s.silhouette)
            DrawSpriteSilhouette(out, s.name, Affine{}, r, s.tint);
        else
            DrawSprite(out, s.name, Affine{}, r, s.tint);
        std::vector<SDL_Vertex> v;
        if (!target_) Convert(out, 1, {0, 0}, v);
        DrawMeshes(out, v, first, static_cast<uint32_t>(out.Indices().size()) - first, clip, 1, {0, 0});
        return;
    }
    IconTexture* t = GetIcon(s, px);
    if (!t) return;
    const int dx = static_cast<int>(std::lround(x)) - 1, dy = static_cast<int>(std::lround(y)) - 1;
    if (t->surface) {
        raster_.Blit(clip, t->surface, dx, dy, SDL_Color{255, 255, 255, To8(s.tint.a)});
        return;
    }
    // The texture is shared by icons of differing alpha, so this is set before each copy. The clip
    // was already set on the renderer by Render.
    SDL_SetTextureAlphaMod(t->tex, To8(s.tint.a));
    SDL_Rect dst{dx, dy, t->size, t->size};
    SDL_RenderCopy(renderer_, t->tex, nullptr, &dst);
}

// Sweeps at most once a second, so an icon can outlive its four seconds by about one more.
void SdlPainter::Collect() {
    text_.Collect();
    double now = Now();
    if (now - lastCollect_ < 1) return;
    lastCollect_ = now;
    for (auto it = iconCache_.begin(); it != iconCache_.end();) {
        if (now - it->second.lastUsed > kKeepIconSeconds) {
            if (it->second.tex) SDL_DestroyTexture(it->second.tex);
            if (it->second.surface) SDL_FreeSurface(it->second.surface);
            it = iconCache_.erase(it);
        } else {
            ++it;
        }
    }
}

// On the surface route the fill is only added to the recording; a Render must follow to finish it.
void SdlPainter::Clear(Color c) {
    if (target_) {
        BeginFrame();
        raster_.Fill({0, 0, target_->w, target_->h},
                     SDL_MapRGBA(target_->format, To8(c.r), To8(c.g), To8(c.b), To8(c.a)));
        return;
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, To8(c.r), To8(c.g), To8(c.b), To8(c.a));
    SDL_RenderClear(renderer_);
}

// Writes one vertex for each source vertex in the same order, so the list's own indices fit the
// result.
void SdlPainter::Convert(const DrawList& dl, float scale, Vec2 offset, std::vector<SDL_Vertex>& out) {
    const auto& src = dl.Vertices();
    out.resize(src.size());
    for (size_t i = 0; i < src.size(); ++i) {
        const DrawVertex& v = src[i];
        SDL_Vertex& o = out[i];
        o.position = {v.pos.x * scale + offset.x, v.pos.y * scale + offset.y};
        o.color = {To8(v.color.r), To8(v.color.g), To8(v.color.b), To8(v.color.a)};
        o.tex_coord = {0, 0};
    }
}

// Indices count from the start of the whole vertex list, not from firstIndex. With a target,
// raster_ does the scaling and verts is not used; otherwise verts must already be scaled.
void SdlPainter::DrawMeshes(const DrawList& dl, const std::vector<SDL_Vertex>& verts, uint32_t firstIndex,
                            uint32_t indexCount, const SDL_Rect& clip, float scale, Vec2 offset) {
    if (indexCount == 0) return;
    int count = static_cast<int>(indexCount);
    if (target_) {
        raster_.Triangles(clip, dl.Vertices(), dl.Indices(), firstIndex, indexCount, scale, offset);
        return;
    }
    if (verts.empty()) return;
    static_assert(sizeof(uint32_t) == sizeof(int), "indices are handed to SDL as ints");
    const int* idx = reinterpret_cast<const int*>(dl.Indices().data() + firstIndex);
    if (software_) {
        // Where SDL would misread a pair, a zero-area triangle between them keeps them apart.
        fixed_.clear();
        int prev[3] = {-1, -1, -1};
        for (int t = 0; t + 2 < count; t += 3) {
            int k0 = idx[t], k1 = idx[t + 1], k2 = idx[t + 2];
            PairKind kind = prev[0] < 0 ? PairKind::Triangles : ClassifyPair(verts.data(), prev, k0, k1, k2);
            // If 0 1 2 is followed by a misread 0 2 3, SDL gets 0 1 2, 0 0 0, 0 2 3: nine indices,
            // with the same pixels covered.
            if (kind == PairKind::Misread) fixed_.insert(fixed_.end(), {k0, k0, k0});
            fixed_.insert(fixed_.end(), {k0, k1, k2});
            if (kind == PairKind::Rect) {
                prev[0] = -1;  // SDL starts afresh after a rectangle
            } else {
                prev[0] = k0, prev[1] = k1, prev[2] = k2;
            }
        }
        idx = fixed_.data();
        count = static_cast<int>(fixed_.size());
    }
    SDL_RenderGeometry(renderer_, nullptr, verts.data(), static_cast<int>(verts.size()), idx, count);
}

void SdlPainter::ApplyClip(const SDL_Rect* r) {
    if (!target_) SDL_RenderSetClipRect(renderer_, r);
}

void SdlPainter::Render(const DrawList& dl, float scale, Vec2 offset, SDL_Rect viewport) {
    if (target_) {
        BeginFrame();
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        Convert(dl, scale, offset, verts_);
    }
    const auto& clips = dl.Clips();
    // Starting at -2 makes a first command with clip -1 count as a change, so the viewport gets
    // set as the clip.
    int current = -2;  // the clip rect set on the renderer: -1 the viewport, else an index
    SDL_Rect active = viewport;
    bool empty = false;
    for (const auto& cmd : dl.Commands()) {
        if (cmd.clipIndex != current) {
            current = cmd.clipIndex;
            active = viewport;
            empty = false;
            if (current >= 0 && current < static_cast<int>(clips.size())) {
                const Rect& c = clips[current];
                // Rounded outwards so that partly covered pixels stay in: an x of 10.3 with width
                // 5.2 at scale 1 gives 10 to 16.
                int x0 = static_cast<int>(std::floor(c.x * scale + offset.x));
                int y0 = static_cast<int>(std::floor(c.y * scale + offset.y));
                int x1 = static_cast<int>(std::ceil((c.x + c.w) * scale + offset.x));
                int y1 = static_cast<int>(std::ceil((c.y + c.h) * scale + offset.y));
                SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
                // A clip wholly outside the viewport skips its commands until the clip index
                // changes.
                empty = !SDL_IntersectRect(&viewport, &r, &active);
            }
            if (!empty) ApplyClip(&active);
        }
        if (empty) continue;
        if (cmd.kind == DrawList::Command::Sprite) {
            if (cmd.textIndex < dl.Sprites().size())
                DrawIcon(dl.Sprites()[cmd.textIndex], scale, offset, active);
        } else if (cmd.kind == DrawList::Command::Mesh) {
            DrawMeshes(dl, verts_, cmd.firstIndex, cmd.indexCount, active, scale, offset);
        } else if (cmd.textIndex < dl.Texts().size()) {
            // Inline icons are laid out in target pixels, and drawn over their text.
            if (!target_) {
                icons_.Clear();
                icons_.SetPixelSize(1);
            }
            // With a target, icons_ still holds those of earlier texts, so both starting points
            // are noted to draw just what this text adds.
            const size_t firstSprite = icons_.Sprites().size();
            const uint32_t firstIndex = static_cast<uint32_t>(icons_.Indices().size());
            if (target_) {
                runs_.clear();
                text_.Runs(dl.Texts()[cmd.textIndex], scale, offset, &active, icons_, runs_);
                for (const SdlText::Run& r : runs_)
                    raster_.Blit(r.clipped ? r.clip : active, r.surface, r.dst.x, r.dst.y, r.mod);
            } else {
                text_.Draw(dl.Texts()[cmd.textIndex], scale, offset, &active, icons_);
            }
            for (size_t i = firstSprite; i < icons_.Sprites().size(); ++i)
                DrawIcon(icons_.Sprites()[i], 1, {0, 0}, active);
            const uint32_t iconIndices = static_cast<uint32_t>(icons_.Indices().size()) - firstIndex;
            if (iconIndices > 0) {
                if (!target_) Convert(icons_, 1, {0, 0}, iconVerts_);
                DrawMeshes(icons_, iconVerts_, firstIndex, iconIndices, active, 1, {0, 0});
            }
        }
    }
    if (target_) {
        // Unlocked afterwards only if the lock was really taken here.
        bool locked = SDL_MUSTLOCK(target_) && SDL_LockSurface(target_) == 0;
        raster_.Finish();
        if (locked) SDL_UnlockSurface(target_);
        return;
    }
    // The clip stays set on the renderer between calls and would otherwise cut whatever is drawn
    // next.
    SDL_RenderSetClipRect(renderer_, nullptr);
}

}  // namespace lk
