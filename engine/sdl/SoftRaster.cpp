#include "engine/sdl/SoftRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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
inline uint32_t PackRB(uint32_t r, uint32_t b) {
    return (r << 16) | b;
}
inline uint32_t PackAG(uint32_t g) {
    return (255u << 16) | g;
}  // the source counts as opaque alpha

// ceil for the rasterizer's ranges, without a library call.
inline int Ceil(float v) {
    v = std::clamp(v, -1e7f, 1e7f);
    int i = static_cast<int>(v);
    return i + (static_cast<float>(i) < v);
}

struct Point {
    float x, y;
};

// An edge as a line x = a.x + (y - a.y) * slope. Its two ends are put in one fixed order first,
// so both triangles that share an edge get bit-identical crossings and no pixel is drawn twice.
struct Edge {
    Point a;
    float slope;
    Edge(Point p, Point q) {
        if (q.y < p.y || (q.y == p.y && q.x < p.x)) std::swap(p, q);
        a = p;
        slope = q.y == p.y ? 0 : (q.x - p.x) / (q.y - p.y);
    }
    float X(float y) const { return a.x + (y - a.y) * slope; }
};

// Rows go to the workers in stripes of this many, dealt round in turn, so each gets a fair share
// wherever the busy parts of the screen are.
constexpr int kStripeShift = 2;

template <bool OntoClear>
void Triangle(uint32_t* pixels, int pitch, const SDL_Rect& clip, const DrawVertex* A, const DrawVertex* B,
              const DrawVertex* C, int band, int bands) {
    auto Blend = [](uint32_t dst, uint32_t rb, uint32_t ag, uint32_t a) {
        return OntoClear ? BlendOntoClear(dst, rb, ag, a) : lk::Blend(dst, rb, ag, a);
    };
    // Sorted top to bottom.
    if (B->pos.y < A->pos.y) std::swap(A, B);
    if (C->pos.y < B->pos.y) std::swap(B, C);
    if (B->pos.y < A->pos.y) std::swap(A, B);
    const Point p0{A->pos.x, A->pos.y}, p1{B->pos.x, B->pos.y}, p2{C->pos.x, C->pos.y};
    // Rows whose centres it covers; most of a frame's slivers are gone after this.
    const int y0 = std::max(clip.y, Ceil(p0.y - 0.5f));
    const int y1 = std::min(clip.y + clip.h, Ceil(p2.y - 0.5f));
    if (y0 >= y1) return;
    if (bands > 1) {
        bool mine = false;
        for (int st = y0 >> kStripeShift, last = (y1 - 1) >> kStripeShift; st <= last && !mine; ++st)
            mine = st % bands == band;
        if (!mine) return;
    }
    const float xmin = std::min(p0.x, std::min(p1.x, p2.x)), xmax = std::max(p0.x, std::max(p1.x, p2.x));
    if (!(xmax >= static_cast<float>(clip.x) && xmin <= static_cast<float>(clip.x + clip.w)))
        return;  // also NaN
    const float det = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
    if (!(std::fabs(det) >= 1e-6f)) return;

    const Color &k0 = A->color, &k1 = B->color, &k2 = C->color;
    const bool uniform = k0 == k1 && k0 == k2;
    if (uniform && k0.a <= 0.002f) return;
    auto byte = [](float f) { return static_cast<uint32_t>(std::clamp(f * 255.0f + 0.5f, 0.0f, 255.0f)); };
    const uint32_t ur = byte(k0.r), ug = byte(k0.g), ub = byte(k0.b), ua = byte(k0.a);

    // Colour as a plane over the triangle, in 0..255 units.
    float gx[4] = {}, gy[4] = {}, base[4] = {};
    bool rowsUniform = uniform;
    if (!uniform) {
        const float inv = 1.0f / det;
        const float c0[4] = {k0.r, k0.g, k0.b, k0.a}, c1[4] = {k1.r, k1.g, k1.b, k1.a},
                    c2[4] = {k2.r, k2.g, k2.b, k2.a};
        rowsUniform = true;
        for (int k = 0; k < 4; ++k) {
            float d1 = (c1[k] - c0[k]) * 255, d2 = (c2[k] - c0[k]) * 255;
            gx[k] = (d1 * (p2.y - p0.y) - d2 * (p1.y - p0.y)) * inv;
            gy[k] = (d2 * (p1.x - p0.x) - d1 * (p2.x - p0.x)) * inv;
            base[k] = c0[k] * 255;
            // Most fills are top-to-bottom gradients: a whole row then has one colour.
            rowsUniform = rowsUniform && std::fabs(gx[k]) * (xmax - xmin) < 0.5f;
        }
    }
    const uint32_t solid = 0xff000000u | (ur << 16) | (ug << 8) | ub;
    const Edge longEdge(p0, p2), upper(p0, p1), lower(p1, p2);

    for (int y = y0; y < y1; ++y) {
        if (bands > 1 && (y >> kStripeShift) % bands != band) continue;
        const float yc = y + 0.5f;
        float xa = longEdge.X(yc);
        float xb = yc < p1.y ? upper.X(yc) : lower.X(yc);
        if (xa > xb) std::swap(xa, xb);
        const int xs = std::max(clip.x, Ceil(xa - 0.5f));
        const int xe = std::min(clip.x + clip.w, Ceil(xb - 0.5f));
        if (xs >= xe) continue;
        uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) +
                                                    static_cast<ptrdiff_t>(y) * pitch);
        if (uniform) {
            if (ua >= 255) {
                std::fill(row + xs, row + xe, solid);
            } else if (ua > 0) {
                const uint32_t rb = PackRB(ur, ub), ag = PackAG(ug);
                for (int x = xs; x < xe; ++x) row[x] = Blend(row[x], rb, ag, ua);
            }
            continue;
        }
        const float fy = yc - p0.y;
        if (rowsUniform) {
            const float fx = (xs + xe) * 0.5f - p0.x;
            uint32_t ch[4];
            for (int k = 0; k < 4; ++k)
                ch[k] =
                    static_cast<uint32_t>(std::clamp(base[k] + gx[k] * fx + gy[k] * fy + 0.5f, 0.0f, 255.0f));
            if (ch[3] >= 255) {
                std::fill(row + xs, row + xe, 0xff000000u | (ch[0] << 16) | (ch[1] << 8) | ch[2]);
            } else if (ch[3] > 0) {
                const uint32_t rb = PackRB(ch[0], ch[2]), ag = PackAG(ch[1]);
                for (int x = xs; x < xe; ++x) row[x] = Blend(row[x], rb, ag, ch[3]);
            }
            continue;
        }
        // Plain locals in 16.16 fixed point: kept in registers, as the pixel stores cannot alias them.
        const float fx = xs + 0.5f - p0.x;
        int32_t vr = static_cast<int32_t>((base[0] + gx[0] * fx + gy[0] * fy) * 65536.0f);
        int32_t vg = static_cast<int32_t>((base[1] + gx[1] * fx + gy[1] * fy) * 65536.0f);
        int32_t vb = static_cast<int32_t>((base[2] + gx[2] * fx + gy[2] * fy) * 65536.0f);
        int32_t va = static_cast<int32_t>((base[3] + gx[3] * fx + gy[3] * fy) * 65536.0f);
        const int32_t sr = static_cast<int32_t>(gx[0] * 65536.0f),
                      sg = static_cast<int32_t>(gx[1] * 65536.0f),
                      sb = static_cast<int32_t>(gx[2] * 65536.0f),
                      sa = static_cast<int32_t>(gx[3] * 65536.0f);
        for (int x = xs; x < xe; ++x, vr += sr, vg += sg, vb += sb, va += sa) {
            const uint32_t a = static_cast<uint32_t>(std::clamp(va >> 16, 0, 255));
            if (a == 0) continue;
            const uint32_t r = static_cast<uint32_t>(std::clamp(vr >> 16, 0, 255));
            const uint32_t g = static_cast<uint32_t>(std::clamp(vg >> 16, 0, 255));
            const uint32_t b = static_cast<uint32_t>(std::clamp(vb >> 16, 0, 255));
            row[x] = a >= 255 ? (0xff000000u | (r << 16) | (g << 8) | b)
                              : Blend(row[x], PackRB(r, b), PackAG(g), a);
        }
    }
}

}  // namespace

SoftRaster::SoftRaster(int threads) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    threads = 0;
#endif
    if (threads < 0) {
        unsigned hc = std::thread::hardware_concurrency();
        threads = hc > 1 ? static_cast<int>(std::min(hc, 4u)) - 1 : 0;
    }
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

void SoftRaster::Work(int band) {
    uint64_t seen = 0;
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
            if (quit_) return;
            seen = generation_;
            job = job_;
        }
        Run(job, band, static_cast<int>(threads_.size()) + 1);
        std::lock_guard<std::mutex> lock(mutex_);
        if (--pending_ == 0) done_.notify_one();
    }
}

void SoftRaster::Run(const Job& job, int band, int bands) {
    SDL_Surface* target = job.target;
    SDL_Rect bounds{0, 0, target->w, target->h}, c;
    if (!SDL_IntersectRect(&bounds, &job.clip, &c)) return;
    auto* pixels = static_cast<uint32_t*>(target->pixels);
    const DrawVertex* verts = job.verts;
    const uint32_t* indices = job.indices;
    for (int t = 0; t + 2 < job.indexCount; t += 3) {
        const DrawVertex *a = &verts[indices[t]], *b = &verts[indices[t + 1]], *d = &verts[indices[t + 2]];
        if (job.ontoClear)
            Triangle<true>(pixels, target->pitch, c, a, b, d, band, bands);
        else
            Triangle<false>(pixels, target->pitch, c, a, b, d, band, bands);
    }
}

void SoftRaster::DrawTriangles(SDL_Surface* target, const SDL_Rect& clip, const DrawVertex* verts,
                               const uint32_t* indices, int indexCount, bool ontoClear) {
    if (!target || !target->pixels || target->format->BytesPerPixel != 4 || indexCount < 3) return;
    Job job{target, clip, verts, indices, indexCount, ontoClear};
    // Small batches are not worth waking anyone for.
    if (threads_.empty() || indexCount < 3 * 48 || clip.h < 64) {
        Run(job, 0, 1);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = job;
        pending_ = static_cast<int>(threads_.size());
        ++generation_;
    }
    wake_.notify_all();
    Run(job, 0, static_cast<int>(threads_.size()) + 1);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return pending_ == 0; });
}

}  // namespace lk
