#include "engine/sdl/SoftRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#ifdef __linux__
#include <sched.h>
#endif

namespace lk {

namespace {

// Straight-alpha "over" on a pixel, two channels at a time in 16-bit lanes.
inline uint32_t Blend(uint32_t dst, uint32_t srcRB, uint32_t srcAG, uint32_t a) {
    const uint32_t ia = 255 - a;
    uint32_t rb = srcRB * a + (dst & 0x00ff00ffu) * ia;
    uint32_t ag = srcAG * a + ((dst >> 8) & 0x00ff00ffu) * ia;
    rb = ((rb + 0x00010001u + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    ag = ((ag + 0x00010001u + ((ag >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    return rb | (ag << 8);
}
// The exact "over" onto a pixel that may itself be see-through (an icon's own layer).
inline uint32_t BlendOntoClear(uint32_t dst, uint32_t srcRB, uint32_t srcAG, uint32_t a) {
    const uint32_t da = dst >> 24;
    const uint32_t keep = da * (255 - a);  // dst's weight, times 255
    const uint32_t oa255 = a * 255 + keep;
    if (oa255 == 0) return 0;
    auto ch = [&](uint32_t s, uint32_t d) { return (s * a * 255 + d * keep + oa255 / 2) / oa255; };
    const uint32_t r = ch((srcRB >> 16) & 0xff, (dst >> 16) & 0xff), g = ch(srcAG & 0xff, (dst >> 8) & 0xff),
                   b = ch(srcRB & 0xff, dst & 0xff);
    return (((oa255 + 127) / 255) << 24) | (r << 16) | (g << 8) | b;
}
template <bool OntoClear>
inline uint32_t Over(uint32_t dst, uint32_t srcRB, uint32_t srcAG, uint32_t a) {
    return OntoClear ? BlendOntoClear(dst, srcRB, srcAG, a) : Blend(dst, srcRB, srcAG, a);
}
// "Over" for a pixel whose alpha may be anything from 0 to 255. Onto an opaque target the blend
// itself leaves the pixel as it was at 0, so only the common opaque case is kept apart.
template <bool OntoClear>
inline uint32_t OverAny(uint32_t dst, uint32_t srcRB, uint32_t srcAG, uint32_t solid, uint32_t a) {
    if (OntoClear && a == 0) return dst;
    return a >= 255 ? solid : Over<OntoClear>(dst, srcRB, srcAG, a);
}
inline uint32_t PackRB(uint32_t r, uint32_t b) {
    return (r << 16) | b;
}
inline uint32_t PackAG(uint32_t g) {
    return (255u << 16) | g;
}  // the source counts as opaque alpha
inline uint32_t Opaque(uint32_t r, uint32_t g, uint32_t b) {
    return 0xff000000u | (r << 16) | (g << 8) | b;
}
inline uint32_t Byte(float f) {
    return static_cast<uint32_t>(std::clamp(f * 255.0f + 0.5f, 0.0f, 255.0f));
}
inline uint32_t Channel(int32_t fixed16) {
    return static_cast<uint32_t>(std::clamp(fixed16 >> 16, 0, 255));
}

// ceil for the rasterizer's ranges; callers have checked that v is a sane size.
inline int Ceil(float v) {
    int i = static_cast<int>(v);
    return i + (static_cast<float>(i) < v);
}
// Coordinates beyond this are garbage (or NaN, which fails every comparison).
constexpr float kFar = 1e7f;

struct Point {
    float x, y;
};

// Four lanes of floats or ints, for the rows of a triangle worked out four at a time. Every lane
// does the very float operations the scalar code would, so the results are the same to the bit.
using F4 = float __attribute__((vector_size(16)));
using I4 = int32_t __attribute__((vector_size(16)));

inline F4 Sel(I4 m, F4 a, F4 b) {
    return reinterpret_cast<F4>((m & reinterpret_cast<I4>(a)) | (~m & reinterpret_cast<I4>(b)));
}
inline I4 Sel(I4 m, I4 a, I4 b) {
    return (m & a) | (~m & b);
}
inline I4 Max(I4 a, I4 b) {
    return Sel(a > b, a, b);
}
inline I4 Min(I4 a, I4 b) {
    return Sel(a < b, a, b);
}
// Ceil of each lane, as Ceil above (a true comparison is -1).
inline I4 Ceil(F4 v) {
    const I4 i = __builtin_convertvector(v, I4);
    return i - (__builtin_convertvector(i, F4) < v);
}

// Rows of a triangle: each span from the left edge (inclusive) to the right (exclusive) of the
// pixel centres, cut to the columns. An edge is the line x = a.x + (y - a.y) * slope, its two ends
// put in one fixed order first, so both triangles that share an edge get bit-identical crossings
// and no pixel is drawn twice.
class Spans {
  public:
    static constexpr int kRows = 16;  // worked out at a time

    // p0..p2 sorted top to bottom; longLeft: the long edge (top to bottom vertex) is the left side.
    Spans(Point p0, Point p1, Point p2, bool longLeft, int colLo, int colHi)
        : yMid_(Ceil(p1.y - 0.5f)), longLeft_(longLeft ? -1 : 0), colLo_(colLo), colHi_(colHi) {
        // The long edge, the upper and the lower one in lanes 0, 1 and 2.
        const F4 px{p0.x, p0.x, p1.x, 0}, py{p0.y, p0.y, p1.y, 0};
        const F4 qx{p2.x, p1.x, p2.x, 0}, qy{p2.y, p1.y, p2.y, 1};
        const I4 swap = (qy < py) | ((qy == py) & (qx < px));
        const F4 ax = Sel(swap, qx, px), ay = Sel(swap, qy, py);
        const F4 bx = Sel(swap, px, qx), by = Sel(swap, py, qy);
        const F4 slope = Sel(by == ay, F4{}, (bx - ax) / (by - ay));
        for (int k = 0; k < 3; ++k) ax_[k] = ax[k], ay_[k] = ay[k], slope_[k] = slope[k];
    }

    // Works out rows [y, y + count) (count <= kRows) into Start and End.
    void Rows(int y, int count) {
        first_ = y;
        const F4 lax = F4{} + ax_[0], lay = F4{} + ay_[0], lsl = F4{} + slope_[0];
        const I4 lo = I4{} + colLo_, hi = I4{} + colHi_, mid = I4{} + yMid_, left = I4{} + longLeft_;
        for (int k = 0; k < count; k += 4) {
            const I4 row = I4{y + k, y + k + 1, y + k + 2, y + k + 3};
            const F4 yc = __builtin_convertvector(row, F4) + 0.5f;
            const F4 xl = lax + (yc - lay) * lsl;
            const I4 up = row < mid;
            const F4 oax = Sel(up, F4{} + ax_[1], F4{} + ax_[2]), oay = Sel(up, F4{} + ay_[1], F4{} + ay_[2]),
                     osl = Sel(up, F4{} + slope_[1], F4{} + slope_[2]);
            const F4 xo = oax + (yc - oay) * osl;
            const F4 xa = Sel(left, xl, xo), xb = Sel(left, xo, xl);
            const I4 xs = Max(lo, Ceil(xa - 0.5f)), xe = Min(hi, Ceil(xb - 0.5f));
            for (int j = 0; j < 4; ++j) start_[k + j] = xs[j], end_[k + j] = xe[j];
        }
    }
    int Start(int y) const { return start_[y - first_]; }
    int End(int y) const { return end_[y - first_]; }

  private:
    float ax_[3], ay_[3], slope_[3];
    int yMid_;  // the first row below the middle vertex
    int32_t longLeft_;
    int colLo_, colHi_;
    int first_ = 0;
    int32_t start_[kRows], end_[kRows];
};

// A colour plane over a triangle, in 0..255 units.
struct Plane {
    float gx[4], gy[4], base[4];
    float At(int k, float fx, float fy) const { return base[k] + gx[k] * fx + gy[k] * fy; }
};

inline bool SameRgb(const Color& a, const Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// One triangle, rows [rowLo, rowHi) and columns [colLo, colHi) of it. Only for triangles that
// TriangleRows has let through: their coordinates are sane.
// Columns [drawLo, drawHi) of it are written; the colours are those of the triangle drawn
// within [colLo, colHi) alone, so redrawing a part of the target gives the very same pixels.
template <bool OntoClear>
void Triangle(uint8_t* pixels, int pitch, int rowLo, int rowHi, int colLo, int colHi, int drawLo, int drawHi,
              const DrawVertex& va, const DrawVertex& vb, const DrawVertex& vc, float scale, Vec2 offset) {
    Point p0{va.pos.x * scale + offset.x, va.pos.y * scale + offset.y};
    Point p1{vb.pos.x * scale + offset.x, vb.pos.y * scale + offset.y};
    Point p2{vc.pos.x * scale + offset.x, vc.pos.y * scale + offset.y};
    const Color* k0 = &va.color;
    const Color* k1 = &vb.color;
    const Color* k2 = &vc.color;
    // Sorted top to bottom.
    if (p1.y < p0.y) std::swap(p0, p1), std::swap(k0, k1);
    if (p2.y < p1.y) std::swap(p1, p2), std::swap(k1, k2);
    if (p1.y < p0.y) std::swap(p0, p1), std::swap(k0, k1);
    // Rows whose centres it covers; most of a frame's slivers are gone after this.
    const int y0 = std::max(rowLo, Ceil(p0.y - 0.5f));
    const int y1 = std::min(rowHi, Ceil(p2.y - 0.5f));
    if (y0 >= y1) return;
    const float det = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
    if (!(std::fabs(det) >= 1e-6f)) return;

    Spans sp(p0, p1, p2, det > 0, colLo, colHi);
    // The first row that has pixels: a sliver that has none costs no colour set-up.
    int y = y0, block = y0;
    for (;;) {
        const int n = std::min(Spans::kRows, y1 - block);
        sp.Rows(block, n);
        while (y < block + n && sp.Start(y) >= sp.End(y)) ++y;
        if (y < block + n) break;
        block += n;
        if (block >= y1) return;
    }
    auto rowAt = [&](int row) {
        return reinterpret_cast<uint32_t*>(pixels + static_cast<ptrdiff_t>(row) * pitch);
    };
    // Calls f on every non-empty span from the first one found.
    // f(row, s, e, y, d0, d1): the span [s, e) as a whole, of which [d0, d1) is written.
    auto each = [&](auto&& f) {
        for (int r = y;;) {
            const int end = std::min(y1, block + Spans::kRows);
            for (; r < end; ++r) {
                const int s = sp.Start(r), e = sp.End(r);
                const int d0 = std::max(s, drawLo), d1 = std::min(e, drawHi);
                if (s < e && d0 < d1) f(rowAt(r), s, e, r, d0, d1);
            }
            if (r >= y1) break;
            block = r;
            sp.Rows(block, std::min(Spans::kRows, y1 - block));
        }
    };

    const bool rgbSame = SameRgb(*k0, *k1) && SameRgb(*k0, *k2);
    const bool alphaSame = k0->a == k1->a && k0->a == k2->a;
    if (rgbSame && alphaSame) {
        const uint32_t ua = Byte(k0->a);
        if (k0->a <= 0.002f || ua == 0) return;
        const uint32_t ur = Byte(k0->r), ug = Byte(k0->g), ub = Byte(k0->b);
        if (ua >= 255) {
            const uint32_t solid = Opaque(ur, ug, ub);
            each([&](uint32_t* row, int, int, int, int d0, int d1) { std::fill(row + d0, row + d1, solid); });
        } else {
            const uint32_t rb = PackRB(ur, ub), ag = PackAG(ug);
            each([&](uint32_t* row, int, int, int, int d0, int d1) {
                for (int x = d0; x < d1; ++x) row[x] = Over<OntoClear>(row[x], rb, ag, ua);
            });
        }
        return;
    }

    // Colour as planes over the triangle, in 0..255 units.
    const float inv = 1.0f / det;
    const float dy1 = p1.y - p0.y, dy2 = p2.y - p0.y, dx1 = p1.x - p0.x, dx2 = p2.x - p0.x;
    const float width = std::max(p0.x, std::max(p1.x, p2.x)) - std::min(p0.x, std::min(p1.x, p2.x));
    auto plane = [&](float c0, float c1, float c2, float& gx, float& gy) {
        const float d1 = (c1 - c0) * 255, d2 = (c2 - c0) * 255;
        gx = (d1 * dy2 - d2 * dy1) * inv;
        gy = (d2 * dx1 - d1 * dx2) * inv;
    };
    if (rgbSame) {
        // A soft rim: one colour fading out, so only its alpha moves.
        float gx, gy;
        plane(k0->a, k1->a, k2->a, gx, gy);
        const float base = k0->a * 255;
        if (std::fabs(gx) * width < 0.5f) {
            // Fading top to bottom only: one alpha a row (and the colour rounded, as for a row).
            const uint32_t r = Byte(k0->r), g = Byte(k0->g), b = Byte(k0->b);
            const uint32_t rb = PackRB(r, b), ag = PackAG(g), solid = Opaque(r, g, b);
            each([&](uint32_t* row, int s, int e, int yr, int d0, int d1) {
                const float fy = static_cast<float>(yr) + 0.5f - p0.y, fx = (s + e) * 0.5f - p0.x;
                const uint32_t a =
                    static_cast<uint32_t>(std::clamp(base + gx * fx + gy * fy + 0.5f, 0.0f, 255.0f));
                if (a >= 255)
                    std::fill(row + d0, row + d1, solid);
                else if (a > 0)
                    for (int x = d0; x < d1; ++x) row[x] = Over<OntoClear>(row[x], rb, ag, a);
            });
            return;
        }
        // Along a span the colour is the plane's, truncated like every interpolated channel.
        const uint32_t r = Channel(static_cast<int32_t>(k0->r * 255 * 65536.0f)),
                       g = Channel(static_cast<int32_t>(k0->g * 255 * 65536.0f)),
                       b = Channel(static_cast<int32_t>(k0->b * 255 * 65536.0f));
        const uint32_t rb = PackRB(r, b), ag = PackAG(g), solid = Opaque(r, g, b);
        const int32_t sa = static_cast<int32_t>(gx * 65536.0f);
        each([&](uint32_t* row, int s, int, int yr, int d0, int d1) {
            const float fy = static_cast<float>(yr) + 0.5f - p0.y, fx = s + 0.5f - p0.x;
            int32_t va = static_cast<int32_t>((base + gx * fx + gy * fy) * 65536.0f) + (d0 - s) * sa;
            for (int x = d0; x < d1; ++x, va += sa)
                row[x] = OverAny<OntoClear>(row[x], rb, ag, solid, Channel(va));
        });
        return;
    }
    Plane pl;
    {
        const float c0[4] = {k0->r, k0->g, k0->b, k0->a}, c1[4] = {k1->r, k1->g, k1->b, k1->a},
                    c2[4] = {k2->r, k2->g, k2->b, k2->a};
        for (int k = 0; k < 4; ++k) {
            plane(c0[k], c1[k], c2[k], pl.gx[k], pl.gy[k]);
            pl.base[k] = c0[k] * 255;
        }
    }
    // Most fills are top-to-bottom gradients: a whole row then has one colour.
    bool rowsUniform = true;
    for (int k = 0; k < 4; ++k) rowsUniform = rowsUniform && std::fabs(pl.gx[k]) * width < 0.5f;
    if (rowsUniform) {
        each([&](uint32_t* row, int s, int e, int r, int d0, int d1) {
            const float fy = static_cast<float>(r) + 0.5f - p0.y;
            const float fx = (s + e) * 0.5f - p0.x;
            uint32_t ch[4];
            for (int k = 0; k < 4; ++k)
                ch[k] = static_cast<uint32_t>(std::clamp(pl.At(k, fx, fy) + 0.5f, 0.0f, 255.0f));
            if (ch[3] >= 255) {
                std::fill(row + d0, row + d1, Opaque(ch[0], ch[1], ch[2]));
            } else if (ch[3] > 0) {
                const uint32_t rb = PackRB(ch[0], ch[2]), ag = PackAG(ch[1]);
                for (int x = d0; x < d1; ++x) row[x] = Over<OntoClear>(row[x], rb, ag, ch[3]);
            }
        });
        return;
    }
    // In 16.16 fixed point along each span: plain locals, kept in registers, as the pixel
    // stores cannot alias them.
    const int32_t sr = static_cast<int32_t>(pl.gx[0] * 65536.0f),
                  sg = static_cast<int32_t>(pl.gx[1] * 65536.0f),
                  sb = static_cast<int32_t>(pl.gx[2] * 65536.0f),
                  sa = static_cast<int32_t>(pl.gx[3] * 65536.0f);
    each([&](uint32_t* row, int s, int, int yr, int d0, int d1) {
        const float fy = static_cast<float>(yr) + 0.5f - p0.y, fx = s + 0.5f - p0.x;
        const int32_t skip = d0 - s;
        int32_t vr = static_cast<int32_t>(pl.At(0, fx, fy) * 65536.0f) + skip * sr;
        int32_t vg = static_cast<int32_t>(pl.At(1, fx, fy) * 65536.0f) + skip * sg;
        int32_t vb = static_cast<int32_t>(pl.At(2, fx, fy) * 65536.0f) + skip * sb;
        int32_t va = static_cast<int32_t>(pl.At(3, fx, fy) * 65536.0f) + skip * sa;
        for (int x = d0; x < d1; ++x, vr += sr, vg += sg, vb += sb, va += sa) {
            const uint32_t r = Channel(vr), g = Channel(vg), b = Channel(vb);
            row[x] = OverAny<OntoClear>(row[x], PackRB(r, b), PackAG(g), Opaque(r, g, b), Channel(va));
        }
    });
}

// The rows and columns of a triangle's pixel centres, for sorting it into bands; false when it
// covers none. Deliberately a little generous on columns: the spans decide the pixels.
bool TriangleRows(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c, float scale, Vec2 offset,
                  const SDL_Rect& clip, int& y0, int& y1, int& x0, int& x1) {
    const float ya = a.pos.y * scale + offset.y, yb = b.pos.y * scale + offset.y,
                yc = c.pos.y * scale + offset.y;
    const float ymin = std::min(ya, std::min(yb, yc)), ymax = std::max(ya, std::max(yb, yc));
    if (!(ymin > -kFar && ymax < kFar)) return false;
    y0 = std::max(clip.y, Ceil(ymin - 0.5f));
    y1 = std::min(clip.y + clip.h, Ceil(ymax - 0.5f));
    if (y0 >= y1) return false;
    const float xa = a.pos.x * scale + offset.x, xb = b.pos.x * scale + offset.x,
                xc = c.pos.x * scale + offset.x;
    const float xmin = std::min(xa, std::min(xb, xc)), xmax = std::max(xa, std::max(xb, xc));
    if (!(xmin > -kFar && xmax < kFar)) return false;
    x0 = std::max(clip.x, Ceil(xmin - 0.501f));
    x1 = std::min(clip.x + clip.w, Ceil(xmax - 0.499f));
    return x0 < x1;
}

// A tinted image blended over rows [rowLo, rowHi) of the target, cut to the clip's columns.
void ImageRows(uint8_t* pixels, int pitch, int rowLo, int rowHi, const SDL_Rect& clip, const SDL_Surface* img,
               int x, int y, uint32_t mod) {
    const int y0 = std::max(rowLo, y), y1 = std::min(rowHi, y + img->h);
    const int x0 = std::max(clip.x, x), x1 = std::min(clip.x + clip.w, x + img->w);
    if (y0 >= y1 || x0 >= x1) return;
    const uint32_t mr = (mod >> 16) & 0xff, mg = (mod >> 8) & 0xff, mb = mod & 0xff, ma = mod >> 24;
    const bool white = mr == 255 && mg == 255 && mb == 255;
    auto mul = [](uint32_t v, uint32_t m) {
        uint32_t t = v * m + 128;
        return (t + (t >> 8)) >> 8;
    };
    for (int r = y0; r < y1; ++r) {
        const auto* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(img->pixels) +
                                                            static_cast<ptrdiff_t>(r - y) * img->pitch);
        auto* dst = reinterpret_cast<uint32_t*>(pixels + static_cast<ptrdiff_t>(r) * pitch);
        for (int c = x0; c < x1; ++c) {
            const uint32_t s = src[c - x];
            uint32_t a = s >> 24;
            if (a == 0) continue;
            if (ma != 255) a = mul(a, ma);
            if (a == 0) continue;
            uint32_t sr = (s >> 16) & 0xff, sg = (s >> 8) & 0xff, sb = s & 0xff;
            if (!white) sr = mul(sr, mr), sg = mul(sg, mg), sb = mul(sb, mb);
            dst[c] = a >= 255 ? Opaque(sr, sg, sb) : Blend(dst[c], PackRB(sr, sb), PackAG(sg), a);
        }
    }
}

constexpr int kBandShift = 4;  // bands of 16 rows: the busiest stretch of a frame still shares out
constexpr int kChunks = 32;    // pieces of a frame's triangles, sorted into bands in parallel
// Triangles a frame gives each helper at least: below that one thread draws a frame well within
// its time, and every thread woken costs the process more than it saves the frame (a quiet board
// is drawn by the caller alone, the fighting board by three or four).
constexpr uint32_t kUnitsPerThread = 16000;
// Jobs of a ParallelFor (the figures' meshes) each helper is woken for at least.
constexpr int kJobsPerThread = 6;

constexpr int kTileShift = 6;  // tiles of 64 columns by a band's rows: what a frame redraws
constexpr uint64_t kStep = 0x9e3779b97f4a7c15ull;  // odd: the polynomial hash's base

inline uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h * 0xff51afd7ed558ccdull;
}
template <class T>
uint64_t MixBytes(uint64_t h, const T& v) {
    static_assert(sizeof(T) % 4 == 0, "hashed in 32-bit words");
    uint32_t w[sizeof(T) / 4];
    std::memcpy(w, &v, sizeof w);
    for (uint32_t x : w) h = Mix(h, x);
    return h;
}

// A triangle's three vertices, hashed for the tiles it touches: nine 64-bit words folded in
// pairs through full 128-bit products, the pairs independent of each other so that they run side
// by side (a chain of one word after the other cost more than the drawing of a small triangle).
inline uint64_t Fold(uint64_t a, uint64_t b) {
    const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
    return static_cast<uint64_t>(p) ^ static_cast<uint64_t>(p >> 64);
}
inline uint64_t HashTriangle(uint64_t seed, const DrawVertex& a, const DrawVertex& b, const DrawVertex& c) {
    static_assert(sizeof(DrawVertex) == 24, "a vertex hashes as three words");
    uint64_t w[9];
    std::memcpy(w, &a, 24);
    std::memcpy(w + 3, &b, 24);
    std::memcpy(w + 6, &c, 24);
    constexpr uint64_t k0 = 0xa0761d6478bd642full, k1 = 0xe7037ed1a0b428dbull, k2 = 0x8ebc6af09c88c6e3ull,
                       k3 = 0x589965cc75374cc3ull, k4 = 0x1d8e4e27c47d124full;
    const uint64_t h0 = Fold(w[0] ^ k0, w[1] ^ seed), h1 = Fold(w[2] ^ k1, w[3] ^ k2),
                   h2 = Fold(w[4] ^ k3, w[5] ^ k4), h3 = Fold(w[6] ^ k1, w[7] ^ k0);
    return Fold(h0 ^ h2 ^ k3, h1 ^ h3 ^ Fold(w[8] ^ k4, seed ^ k2));
}

// The cores this process may run on (fewer than the machine's under taskset or a container).
int UsableCores() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace

SoftRaster::SoftRaster(int threads, uint32_t unitsPerHelper)
    : unitsPerHelper_(unitsPerHelper > 0 ? unitsPerHelper : kUnitsPerThread) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    threads = 0;
#endif
    if (threads < 0) {
        threads = std::min(UsableCores(), 8) - 1;
    }
    bins_.resize(kChunks);
    for (int k = 0; k < threads; ++k) {
        try {
            threads_.emplace_back([this, k] { Work(k + 1); });
        } catch (...) {
            break;  // fewer helpers, or none: the caller draws everything itself
        }
    }
}

SoftRaster::~SoftRaster() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

void SoftRaster::Add(Frame& f, Op op, uint32_t units) {
    SDL_Rect bounds{0, 0, f.target->w, f.target->h}, c;
    if (units == 0 || !SDL_IntersectRect(&bounds, &op.clip, &c)) return;
    op.clip = c;
    op.firstUnit = f.units;
    f.units += units;
    f.ops.push_back(op);
}

void SoftRaster::Invalidate() {
    shown_.valid = false;
}

void SoftRaster::Begin(SDL_Surface* target) {
    frame_.ops.clear();
    frame_.units = 0;
    frame_.target = target && target->pixels && target->format->BytesPerPixel == 4 ? target : nullptr;
}

void SoftRaster::Fill(const SDL_Rect& r, uint32_t pixel) {
    if (!frame_.target) return;
    Op op;
    op.kind = Op::FillRect;
    op.clip = r;
    op.pixel = pixel;
    Add(frame_, op, 1);
}

void SoftRaster::Triangles(const SDL_Rect& clip, const std::vector<DrawVertex>& verts,
                           const std::vector<uint32_t>& indices, uint32_t first, uint32_t count, float scale,
                           Vec2 offset) {
    if (!frame_.target || first + count > indices.size()) return;
    Op op;
    op.kind = Op::Tris;
    op.clip = clip;
    op.vertVec = &verts;
    op.indexVec = &indices;
    op.firstIndex = first;
    op.count = count / 3;
    op.scale = scale;
    op.offset = offset;
    Add(frame_, op, op.count);
}

void SoftRaster::Blit(const SDL_Rect& clip, const SDL_Surface* image, int x, int y, SDL_Color mod) {
    if (!frame_.target || !image || !image->pixels || image->format->BytesPerPixel != 4 || mod.a == 0) return;
    SDL_Rect r{x, y, image->w, image->h}, c;
    if (!SDL_IntersectRect(&r, &clip, &c)) return;
    Op op;
    op.kind = Op::Image;
    op.clip = c;
    op.image = image;
    op.x = x;
    op.y = y;
    op.pixel = (uint32_t(mod.a) << 24) | (uint32_t(mod.r) << 16) | (uint32_t(mod.g) << 8) | mod.b;
    Add(frame_, op, 1);
}

void SoftRaster::Finish() {
    if (!frame_.target) return;
    for (Op& op : frame_.ops) {
        if (op.kind != Op::Tris || !op.vertVec) continue;
        op.verts = op.vertVec->data();
        op.indices = op.indexVec->data() + op.firstIndex;
        op.vertVec = nullptr;
    }
    frame_.incremental = true;
    drawn_.clear();
    Execute(frame_);
    // What changed, as rectangles: the bands' runs, each joined to the one of the same columns
    // right above it.
    for (const std::vector<SDL_Rect>& runs : bandDrawn_)
        for (const SDL_Rect& r : runs) {
            auto above = std::find_if(drawn_.begin(), drawn_.end(), [&r](const SDL_Rect& d) {
                return d.x == r.x && d.w == r.w && d.y + d.h == r.y;
            });
            if (above != drawn_.end())
                above->h += r.h;
            else
                drawn_.push_back(r);
        }
    if (frame_.ops.empty()) drawn_.clear();
    frame_.incremental = false;
    frame_.ops.clear();
    frame_.units = 0;
    frame_.target = nullptr;
}

void SoftRaster::DrawTriangles(SDL_Surface* target, const SDL_Rect& clip, const DrawVertex* verts,
                               const uint32_t* indices, int indexCount, bool ontoClear) {
    if (!target || !target->pixels || target->format->BytesPerPixel != 4 || indexCount < 3) return;
    Frame f;
    f.target = target;
    Op op;
    op.kind = Op::Tris;
    op.ontoClear = ontoClear;
    op.clip = clip;
    op.verts = verts;
    op.indices = indices;
    op.count = static_cast<uint32_t>(indexCount) / 3;
    Add(f, op, op.count);
    Execute(f);
}

void SoftRaster::BinRange(const Frame& f, int part, int parts) {
    const uint32_t lo = static_cast<uint32_t>(uint64_t(f.units) * part / parts);
    const uint32_t hi = static_cast<uint32_t>(uint64_t(f.units) * (part + 1) / parts);
    Bins& bins = bins_[part];
    auto& bands = bins.bands;
    for (auto& b : bands) b.clear();
    if (f.incremental) {
        // What this chunk draws into each tile, in order: a hash of the sequence and the base
        // raised to its length, so chunks chain into the tile's hash however the frame is cut.
        bins.hash.assign(tiles_.size(), 0);
        bins.power.assign(tiles_.size(), 1);
    }
    if (lo >= hi) return;
    // The op holding unit lo: the last that starts at or before it.
    size_t k = std::upper_bound(f.ops.begin(), f.ops.end(), lo,
                                [](uint32_t u, const Op& op) { return u < op.firstUnit; }) -
               f.ops.begin() - 1;
    auto put = [&](uint32_t unit, int y0, int y1, int x0, int x1, uint64_t h) {
        const int b0 = y0 >> kBandShift, b1 = (y1 - 1) >> kBandShift;
        for (int b = b0; b <= b1; ++b) bands[b].push_back(unit);
        if (!f.incremental) return;
        h |= 1;  // never the empty sequence's hash
        const int c0 = x0 >> kTileShift, c1 = (x1 - 1) >> kTileShift;
        for (int b = b0; b <= b1; ++b)
            for (int c = c0; c <= c1; ++c) {
                const size_t t = static_cast<size_t>(b * tileCols_ + c);
                bins.hash[t] = bins.hash[t] * kStep + h;
                bins.power[t] *= kStep;
            }
    };
    for (uint32_t u = lo; u < hi;) {
        const Op& op = f.ops[k];
        const uint32_t end = std::min(hi, op.firstUnit + (op.kind == Op::Tris ? op.count : 1));
        uint64_t opHash = 0;
        if (f.incremental) {
            opHash =
                Mix(Mix(Mix(0, op.kind), op.ontoClear), static_cast<uint64_t>(op.x) << 32 | uint32_t(op.y));
            opHash = MixBytes(MixBytes(opHash, op.clip), op.pixel);
            opHash =
                Mix(MixBytes(MixBytes(opHash, op.scale), op.offset), reinterpret_cast<uintptr_t>(op.image));
        }
        if (op.kind == Op::Tris) {
            for (; u < end; ++u) {
                const uint32_t* t = op.indices + 3 * (u - op.firstUnit);
                const DrawVertex &a = op.verts[t[0]], &b = op.verts[t[1]], &c = op.verts[t[2]];
                int y0, y1, x0, x1;
                if (!TriangleRows(a, b, c, op.scale, op.offset, op.clip, y0, y1, x0, x1)) continue;
                uint64_t h = 0;
                if (f.incremental) h = HashTriangle(opHash, a, b, c);
                put(u, y0, y1, x0, x1, h);
            }
        } else {
            if (op.clip.h > 0 && op.clip.w > 0)
                put(u, op.clip.y, op.clip.y + op.clip.h, op.clip.x, op.clip.x + op.clip.w, opHash);
            u = end;
        }
        ++k;
    }
}

void SoftRaster::CompareTiles(const Frame& f) {
    const size_t n = tiles_.size();
    for (size_t t = 0; t < n; ++t) {
        uint64_t h = 0;
        for (const Bins& b : bins_) h = h * b.power[t] + b.hash[t];
        tiles_[t].dirty = !shown_.valid || tiles_[t].hash != h;
        tiles_[t].hash = h;
    }
    shown_ = {f.target, f.target->pixels, f.target->w, f.target->h, f.target->pitch, true};
}

void SoftRaster::DrawBand(const Frame& f, int band) {
    SDL_Surface* target = f.target;
    const int bandLo = band << kBandShift, bandHi = std::min(target->h, (band + 1) << kBandShift);
    // An incremental frame redraws only the runs of changed tiles in the band; a tile whose work
    // is the last frame's has the last frame's pixels already.
    if (!f.incremental) {
        DrawColumns(f, band, 0, target->w, false);
        return;
    }
    std::vector<SDL_Rect>& runs = bandDrawn_[static_cast<size_t>(band)];
    runs.clear();
    for (int c = 0; c < tileCols_;) {
        if (!tiles_[static_cast<size_t>(band * tileCols_ + c)].dirty) {
            ++c;
            continue;
        }
        const int first = c;
        while (c < tileCols_ && tiles_[static_cast<size_t>(band * tileCols_ + c)].dirty) ++c;
        const int x0 = first << kTileShift, x1 = std::min(target->w, c << kTileShift);
        runs.push_back(SDL_Rect{x0, bandLo, x1 - x0, bandHi - bandLo});
    }
    for (const SDL_Rect& r : runs) DrawColumns(f, band, r.x, r.x + r.w, runs.size() > 1);
}

void SoftRaster::DrawColumns(const Frame& f, int band, int colsLo, int colsHi, bool cull) {
    SDL_Surface* target = f.target;
    auto* pixels = static_cast<uint8_t*>(target->pixels);
    const int pitch = target->pitch;
    const int bandLo = band << kBandShift, bandHi = std::min(target->h, (band + 1) << kBandShift);
    size_t k = 0;
    for (const Bins& bins : bins_) {
        if (static_cast<size_t>(band) >= bins.bands.size()) continue;
        for (uint32_t u : bins.bands[band]) {
            while (k + 1 < f.ops.size() && f.ops[k + 1].firstUnit <= u) ++k;
            const Op& op = f.ops[k];
            const int rowLo = std::max(bandLo, op.clip.y), rowHi = std::min(bandHi, op.clip.y + op.clip.h);
            if (rowLo >= rowHi) continue;
            SDL_Rect clip = op.clip;
            if (clip.x < colsLo) clip.w -= colsLo - clip.x, clip.x = colsLo;
            if (clip.x + clip.w > colsHi) clip.w = colsHi - clip.x;
            if (clip.w <= 0) continue;
            switch (op.kind) {
                case Op::FillRect:
                    for (int y = rowLo; y < rowHi; ++y) {
                        auto* row = reinterpret_cast<uint32_t*>(pixels + static_cast<ptrdiff_t>(y) * pitch);
                        std::fill(row + clip.x, row + clip.x + clip.w, op.pixel);
                    }
                    break;
                case Op::Image:
                    ImageRows(pixels, pitch, rowLo, rowHi, clip, op.image, op.x, op.y, op.pixel);
                    break;
                case Op::Tris: {
                    const uint32_t* t = op.indices + 3 * (u - op.firstUnit);
                    if (cull) {
                        // One of several runs of the band: a triangle wholly beside it is skipped.
                        const float xa = op.verts[t[0]].pos.x, xb = op.verts[t[1]].pos.x,
                                    xc = op.verts[t[2]].pos.x;
                        const float xmin = std::min(xa, std::min(xb, xc)) * op.scale + op.offset.x;
                        const float xmax = std::max(xa, std::max(xb, xc)) * op.scale + op.offset.x;
                        if (xmax < clip.x - 1.0f || xmin > clip.x + clip.w + 1.0f) continue;
                    }
                    const int colLo = op.clip.x, colHi = op.clip.x + op.clip.w;
                    if (op.ontoClear)
                        Triangle<true>(pixels, pitch, rowLo, rowHi, colLo, colHi, clip.x, clip.x + clip.w,
                                       op.verts[t[0]], op.verts[t[1]], op.verts[t[2]], op.scale, op.offset);
                    else
                        Triangle<false>(pixels, pitch, rowLo, rowHi, colLo, colHi, clip.x, clip.x + clip.w,
                                        op.verts[t[0]], op.verts[t[1]], op.verts[t[2]], op.scale, op.offset);
                    break;
                }
            }
        }
    }
}

void SoftRaster::OrderBands(const Frame& f) {
    if (f.incremental) CompareTiles(f);
    bandWeight_.assign(static_cast<size_t>(bandCount_), 0);
    for (const Bins& bins : bins_)
        for (int b = 0; b < bandCount_; ++b)
            bandWeight_[static_cast<size_t>(b)] += bins.bands[static_cast<size_t>(b)].size();
    bandOrder_.resize(static_cast<size_t>(bandCount_));
    for (int b = 0; b < bandCount_; ++b) bandOrder_[static_cast<size_t>(b)] = b;
    std::stable_sort(bandOrder_.begin(), bandOrder_.end(), [&](int a, int b) {
        return bandWeight_[static_cast<size_t>(a)] > bandWeight_[static_cast<size_t>(b)];
    });
}

void SoftRaster::Execute(Frame& f) {
    if (f.ops.empty()) return;
    const int bands = (f.target->h + (1 << kBandShift) - 1) >> kBandShift;
    bandCount_ = bands;
    for (Bins& b : bins_)
        if (static_cast<int>(b.bands.size()) < bands) b.bands.resize(static_cast<size_t>(bands));
    if (f.incremental) {
        const int cols = (f.target->w + (1 << kTileShift) - 1) >> kTileShift;
        const bool same = shown_.valid && shown_.target == f.target && shown_.pixels == f.target->pixels &&
                          shown_.w == f.target->w && shown_.h == f.target->h &&
                          shown_.pitch == f.target->pitch;
        if (!same || cols != tileCols_ || tiles_.size() != static_cast<size_t>(cols * bands)) {
            shown_.valid = false;
            tileCols_ = cols;
            tiles_.assign(static_cast<size_t>(cols * bands), Tile{});
        }
        bandDrawn_.resize(static_cast<size_t>(bands));
        for (auto& runs : bandDrawn_) runs.clear();
    }
    // As many helpers as the work keeps busy: a quiet frame is drawn by the caller alone.
    const int helpers = std::min(Workers(), static_cast<int>(f.units / unitsPerHelper_));
    if (helpers <= 0 || f.target->h < 64) {
        // One piece sorted into bands, drawn band by band: the same pixels as shared out.
        for (int c = 0; c < kChunks; ++c) BinRange(f, c, kChunks);
        if (f.incremental) CompareTiles(f);
        for (int b = 0; b < bands; ++b) DrawBand(f, b);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = &f;
        wanted_ = helpers;
        binChunk_.store(0);
        binned_.store(0);
        ordered_ = false;
        nextBand_.store(0);
        ++generation_;
    }
    wake_.notify_all();
    Work(0);
    Settle();
}

void SoftRaster::ParallelFor(int count, const std::function<void(int)>& job) {
    if (count <= 0) return;
    const int helpers = std::min(Workers(), (count - 1) / kJobsPerThread);
    if (helpers <= 0) {
        for (int i = 0; i < count; ++i) job(i);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        loop_ = &job;
        loopCount_ = count;
        wanted_ = helpers;
        nextItem_.store(0);
        ++generation_;
    }
    wake_.notify_all();
    Work(0);
    Settle();
}

void SoftRaster::Settle() {
    // The caller's share is done and nothing is left to take; whoever still draws finishes, and
    // no one joins later.
    std::unique_lock<std::mutex> lock(mutex_);
    running_ = nullptr;
    loop_ = nullptr;
    done_.wait(lock, [&] { return active_ == 0; });
}

void SoftRaster::Work(int index) {
    uint64_t seen = 0;
    for (;;) {
        Frame* f = nullptr;
        const std::function<void(int)>* job = nullptr;
        int count = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (index > 0) {
                // Asleep until there is work meant for this many helpers; never spinning.
                wake_.wait(lock, [&] {
                    return quit_ || (generation_ != seen && (running_ || loop_) && index <= wanted_);
                });
                if (quit_) return;
                seen = generation_;
            }
            f = running_;
            job = loop_;
            count = loopCount_;
            if (!f && !job) {
                if (index == 0) return;
                continue;
            }
            ++active_;
        }
        if (job) {
            for (int i; (i = nextItem_.fetch_add(1)) < count;) (*job)(i);
        } else {
            // Sort chunks of triangles into bands; once all are sorted, draw bands, the busiest
            // first so that no one is left with a big one at the end.
            for (int c; (c = binChunk_.fetch_add(1)) < kChunks;) {
                BinRange(*f, c, kChunks);
                if (binned_.fetch_add(1) + 1 == kChunks) {
                    OrderBands(*f);
                    std::lock_guard<std::mutex> lock(mutex_);
                    ordered_ = true;
                    sorted_.notify_all();
                }
            }
            {
                std::unique_lock<std::mutex> lock(mutex_);
                sorted_.wait(lock, [&] { return ordered_; });
            }
            for (int i; (i = nextBand_.fetch_add(1)) < bandCount_;)
                DrawBand(*f, bandOrder_[static_cast<size_t>(i)]);
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (--active_ == 0) done_.notify_all();
        }
        if (index == 0) return;
    }
}

}  // namespace lk
