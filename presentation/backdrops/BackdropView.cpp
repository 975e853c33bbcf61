/*
 * Paints a BackdropLook as a strip of scenery with parallax layers, ground pools and weather.
 * SetLook keeps a pointer to the look and has Prepare turn the layer seeds into fixed bank
 * heights, features, pools and particles; Draw then paints those from back to front without
 * changing them. Scrolling comes from layerOffsets, counted in widths, and motion in the air from
 * a clock that Update advances in steps. StampDraw must gather the same inputs that Draw uses.
 * Prepare bakes in width, height and bleed, so these have to be set before the look.
 */
#include "presentation/backdrops/BackdropView.h"

#include "engine/core/Random.h"
#include "engine/ui/DrawStamp.h"
#include "engine/ui/AmbientTick.h"

#include <algorithm>
#include <cmath>

namespace lk {

namespace {

constexpr float kTau = 6.28318530718f;

// The sample count of a layer's bank across one width.
int Samples(BackdropShape s) {
    switch (s) {
        case BackdropShape::Ridge:
            return 96;
        case BackdropShape::Hills:
            return 48;
        default:
            return 32;
    }
}

// Distance from a to b on a circle of circumference w.
float WrapDistance(float a, float b, float w) {
    // The shorter way round wins: with w = 960, the points 10 and 950 are 940 apart one way and 20
    // the other, so the result is 20. Ridge peaks near one end thus also raise the other end, and
    // the tiles join.
    float d = std::fmod(std::fabs(a - b), w);
    return std::min(d, w - d);
}

// Scale(c, 0) keeps the colour and drops the alpha, so gradients ending in it fade out without
// shifting towards another tint.
Color Scale(Color c, float alpha) {
    return c.WithAlpha(c.a * alpha);
}

// A screen pixel in the local units of a picture drawn under `world` into a list of this pixel size.
float PixelUnits(const Affine& world, float pixelSize) {
    // The root of the determinant is the transform's average scale, whatever its rotation. At
    // twice the size, a = d = 2 gives 4 and then 2, so a pixel of 1 is 0.5 local units. A
    // collapsed transform skips the division.
    const float scale = std::sqrt(std::fabs(world.a * world.d - world.b * world.c));
    return scale > 1e-6f ? pixelSize / scale : pixelSize;
}

}  // namespace

// Turns a layer's offset in widths into a shift in local units within one tile. At a width of 960,
// 2.25 gives 240 and -0.25 gives 720, because floor also wraps negative offsets forward. A layer
// without an offset stands still at 0.
float BackdropView::LayerPixels(size_t i, float pixel) const {
    const float shift = i < layerOffsets.size() ? layerOffsets[i] : 0;
    const float px = (shift - std::floor(shift)) * width;
    // Snaps to whole screen pixels: with a pixel of 0.5, a shift of 240.3 becomes 240.5. Smaller
    // movements give the same value, so the stamp doesn't change for them.
    return pixel > 0 ? std::round(px / pixel) * pixel : px;
}

void BackdropView::Update(float dt) {
    // clock_ takes in every dt, while shownClock_, which the stars and weather read, catches up
    // when the ambient tick changes. No time is lost between ticks, and the picture holds still
    // until the next one.
    clock_ += dt;
    if (const int64_t tick = AmbientTick(Ctx()); tick != tick_) {
        tick_ = tick;
        shownClock_ = clock_;
    }
}

// Gathers what the picture depends on. Any new changeable input to Draw has to be added here too,
// or the stamp will not show that the picture differs.
bool BackdropView::StampDraw(DrawStamp& stamp, const Affine& world, float pixelSize) const {
    stamp.AddPointer(look_);
    // Draw paints nothing in this case, so size, scroll and clock don't matter.
    if (!look_ || tint.a <= 0) return true;
    stamp.Add(width);
    stamp.Add(height);
    stamp.Add(bleed);
    stamp.Add(tint.a);
    const float pixel = PixelUnits(world, pixelSize);
    // At least one offset goes in even without layers, since the ground pools scroll with
    // LayerPixels(0). The pixel size must be worked out as in Draw, or the stamped shifts would
    // differ from the painted ones.
    for (size_t i = 0; i < std::max<size_t>(1, look_->layers.size()); ++i) stamp.Add(LayerPixels(i, pixel));
    // A look with neither stars nor weather leaves the clock out, so passing time alone doesn't
    // alter its stamp.
    if (look_->stars > 0 || look_->weather != BackdropWeather::None) stamp.Add(shownClock_);
    return true;
}

// Keeps the pointer, not a copy: the look must outlive its use here. Passing the same pointer
// again does nothing, so edits made to the look in place don't rebuild the scenery. Null clears
// it.
void BackdropView::SetLook(const BackdropLook* look) {
    if (look == look_) return;
    look_ = look;
    Prepare();
}

// Height of the bank above the layer's foot at x, blended between the two nearest samples. With a
// width of 960 and 32 samples, x = 45 gives u = 1.5, halfway between samples 1 and 2; x = -30
// gives u = -1, which wraps to 31.
float BackdropView::BankAt(const Prepared& p, float x) const {
    if (p.bank.empty()) return 0;
    const int n = static_cast<int>(p.bank.size());
    float u = x / width * n;
    u -= std::floor(u / n) * n;
    // Rounding can leave u at exactly n; the index then stays at n - 1 with t = 1, which blends
    // fully to sample 0.
    const int i = std::min(n - 1, static_cast<int>(u));
    const float t = u - i;
    return Lerp(p.bank[i], p.bank[(i + 1) % n], t);
}

// Rebuilds all fixed scenery for the current look. Values are drawn from seeded generators in
// sequence, so adding, removing or reordering a draw changes everything drawn after it from the
// same generator. prepared_ gets one entry per layer in the same order, and PaintLayer relies on
// that.
void BackdropView::Prepare() {
    prepared_.clear();
    particles_.clear();
    streaks_.clear();
    if (!look_) return;
    const float w = width;
    for (const BackdropLayer& layer : look_->layers) {
        Prepared p;
        // Unsigned arithmetic, so a large seed wraps instead of overflowing.
        Random r(layer.seed * 7919u + 17u);
        const int n = Samples(layer.shape);
        p.bank.assign(n, 0);
        // Keeps the divisions by count valid for a look that did not come through the JSON range
        // check.
        const int count = std::max(1, layer.count);
        if (layer.shape == BackdropShape::Hills) {
            // Rolling ground: a few whole waves across the width, so the ends meet.
            const int k1 = std::max(1, count / 3), k2 = count / 2 + 1, k3 = count;
            const float f1 = r.Range(0.0f, kTau), f2 = r.Range(0.0f, kTau), f3 = r.Range(0.0f, kTau);
            for (int i = 0; i < n; ++i) {
                const float a = kTau * i / n;
                const float v =
                    std::sin(k1 * a + f1) + 0.5f * std::sin(k2 * a + f2) + 0.22f * std::sin(k3 * a + f3);
                // 1.72 is the sum of the three amplitudes, 1 + 0.5 + 0.22, so v / 1.72 stays
                // within -1 to 1 and the bank within 0.1 to 1 of the layer's height.
                p.bank[i] = layer.height * (0.55f + 0.45f * v / 1.72f);
            }
        } else if (layer.shape == BackdropShape::Ridge) {
            // Peaks of their own sizes, the highest of them wins; a jagged edge on top.
            struct Peak {
                float x, width, height;
            };
            std::vector<Peak> peaks;
            // One peak per equal slot keeps them spread out. With a width of 960 and 8 peaks a
            // slot is 120: the first peak lies between 18 and 102, and its slopes reach 84 to 180
            // to each side, so neighbours overlap.
            for (int j = 0; j < count; ++j)
                peaks.push_back({(j + r.Range(0.15f, 0.85f)) * w / count, r.Range(0.7f, 1.5f) * w / count,
                                 r.Range(0.45f, 1.0f)});
            std::vector<float> noise(n);
            for (int i = 0; i < n; ++i) noise[i] = r.Range(-1.0f, 1.0f);
            for (int i = 0; i < n; ++i) {
                const float x = w * i / n;
                // Floor of the valleys where no peak reaches.
                float v = 0.12f;
                for (const Peak& pk : peaks) {
                    const float d = WrapDistance(x, pk.x, w) / pk.width;
                    // Each peak is a tent: full height at its centre and nothing at distance
                    // pk.width. One of height 0.8 gives 0.4 halfway down.
                    if (d < 1) v = std::max(v, pk.height * (1 - d));
                }
                // The weights add up to 1, so jag stays within -1 to 1 and moves the edge by at
                // most 0.07 of the layer's height. Neighbour indices wrap to keep the ends joined.
                const float jag = 0.5f * noise[i] + 0.3f * noise[(i + 1) % n] + 0.2f * noise[(i + n - 1) % n];
                p.bank[i] = layer.height * std::max(0.05f, v + 0.07f * jag);
            }
        } else {
            // A low bank for the features to stand on.
            const float bank =
                layer.shape == BackdropShape::Reeds || layer.shape == BackdropShape::Rocks ? 0.05f : 0.16f;
            const int k = std::max(1, count / 2);
            const float f = r.Range(0.0f, kTau);
            for (int i = 0; i < n; ++i)
                p.bank[i] = layer.height * bank * (0.6f + 0.4f * std::sin(k * kTau * i / n + f));
            for (int j = 0; j < count; ++j) {
                Feature ft;
                // Like the peaks, each feature gets its own slot and a random place inside it, so
                // they don't all bunch together.
                ft.x = (j + r.Range(0.1f, 0.9f)) * w / count;
                ft.h = layer.height * r.Range(0.6f, 1.0f);
                ft.w = ft.h * r.Range(0.35f, 0.55f);
                ft.lean = r.Range(-1.0f, 1.0f);
                // A handful of random bits, which PaintLayer picks apart for branch sides, blade
                // counts and heights, and the kind of ruin.
                ft.bits = static_cast<uint32_t>(r.NextU64() >> 16);
                // Replaces the width taken from the height: columns get a width in pixels however
                // tall they are, and rocks come out broad. The earlier width draw still happens,
                // so the values before this are drawn alike for all shapes.
                if (layer.shape == BackdropShape::Ruins) ft.w = r.Range(36.0f, 54.0f);
                if (layer.shape == BackdropShape::Rocks) ft.w = ft.h * r.Range(0.9f, 1.6f);
                p.features.push_back(ft);
                // The widest margin among the layer's features, which PaintLayer uses to decide
                // what lies too far outside the strip to draw.
                p.reach = std::max(p.reach, ft.w * 2.5f + 40);
            }
        }
        prepared_.push_back(std::move(p));
    }
    // Pools and particles share this generator, so a look with a ground accent also gets different
    // particle starts from one without.
    Random r(look_->layers.empty() ? 5 : look_->layers[0].seed + 101);
    // A pool borrows Feature with another meaning for h: not a height in pixels but the depth on
    // the ground, from 0 at the far edge to 1 near the viewer.
    if (look_->groundAccent.a > 0)
        for (int i = 0; i < 7; ++i)
            streaks_.push_back({(i + r.Range(0.1f, 0.9f)) * w / 7, r.Range(0.0f, 1.0f),
                                r.Range(50.0f, 130.0f), 0, static_cast<uint32_t>(i)});
    // Starting points spread over the strip and its bleed; PaintWeather works out all movement
    // from these and the clock.
    if (look_->weather != BackdropWeather::None)
        for (int i = 0; i < 26; ++i)
            particles_.push_back({r.Range(-bleed, w + bleed), r.Range(0.0f, height), r.Range(0.0f, kTau),
                                  r.Range(0.4f, 1.0f), r.Range(0.6f, 1.0f)});
}

// Calls are in depth order, so whatever is added later lies on top. Moving a step changes what
// covers what.
void BackdropView::Draw(DrawList& dl, const Affine& world) {
    if (!look_ || tint.a <= 0) return;
    const float w = width, h = height, b = bleed;
    // `world` places the centre of the strip; after this shift (0, 0) is its top left corner and y
    // grows downwards.
    const Affine m = world * Affine::TRS({-w / 2, -h / 2}, 0, {1, 1});  // local frame: top-left origin
    // Must be matched by the PopAlpha at the end, so a return added in between has to pop as well.
    dl.PushAlpha(tint.a);
    const float pixel = PixelUnits(world, dl.PixelSize());
    const BackdropLook& L = *look_;
    dl.AddRect(m, {-b, 0, w + 2 * b, h}, L.skyTop, L.skyBottom);
    // Stars twinkle in the upper sky.
    Random stars(L.layers.empty() ? 3 : L.layers.back().seed + 11);
    for (int i = 0; i < L.stars; ++i) {
        const float x = stars.Range(-b, w + b), y = stars.Range(0.0f, h * 0.42f);
        // Runs from 0 to 1, which makes the alpha 0.3 to 0.8. Adding i keeps the stars from
        // twinkling in step.
        const float tw = 0.5f + 0.5f * std::sin(shownClock_ * stars.Range(1.0f, 3.0f) + i);
        const float s = stars.Range(1.8f, 4.2f);
        dl.AddEllipse(m, {x, y}, {s, s}, Color::RGB(0xfffbe8, 0.3f + 0.5f * tw), Color::RGB(0xfffbe8, 0), 8);
    }
    if (L.glow.a > 0) {
        const Vec2 at{L.glowAt.x * w, L.glowAt.y * h};
        const float s = L.glowSize;
        // Wide, faint halos first and the disc last: a glowSize of 60 gives radii of 192, 96 and
        // 60.
        dl.AddEllipse(m, at, {s * 3.2f, s * 3.2f}, Scale(L.glow, 0.16f), Scale(L.glow, 0));
        dl.AddEllipse(m, at, {s * 1.6f, s * 1.6f}, Scale(L.glow, 0.22f), Scale(L.glow, 0));
        dl.AddEllipse(m, at, {s, s}, L.glow.Shade(0.35f), L.glow);
    }
    bool groundDone = false;
    // Farthest to nearest. The test comes before the decrement, so the unsigned index doesn't go
    // below zero inside the loop.
    for (size_t i = L.layers.size(); i-- > 0;) {
        const BackdropLayer& layer = L.layers[i];
        // The ground goes in just before the first layer whose foot is on or below its line. With
        // groundLine 0.6, a layer at 0.5 is painted earlier and is covered from the line down,
        // while one at 0.6 stands in front. The small margin absorbs rounding.
        if (!groundDone && layer.base >= L.groundLine - 0.005f) {
            PaintGround(dl, m, LayerPixels(0, pixel));
            groundDone = true;
        }
        PaintLayer(dl, m, i, LayerPixels(i, pixel));
        // Mist settles in front of the far layers, so they read as far.
        if (i > 0 && L.haze.a > 0) {
            const float foot = layer.base * h;
            // Fades in from 0.9 of the layer's height above its foot to full strength 12 pixels
            // below it; the next rectangle carries on from there at full strength.
            dl.AddRect(m, {-b, foot - layer.height * 0.9f, w + 2 * b, layer.height * 0.9f + 12},
                       Scale(L.haze, 0), L.haze);
            dl.AddRect(m, {-b, foot + 12, w + 2 * b, h - foot}, L.haze, L.haze);
        }
    }
    // No layer reached the ground line, or there are none, so the ground covers them all.
    if (!groundDone) PaintGround(dl, m, LayerPixels(0, pixel));
    PaintWeather(dl, m);
    dl.PopAlpha();
}

void BackdropView::PaintGround(DrawList& dl, const Affine& m, float px) {
    const BackdropLook& L = *look_;
    const float w = width, h = height, b = bleed, g = h * L.groundLine;
    dl.AddRect(m, {-b, g, w + 2 * b, h - g}, L.ground, L.groundBottom);
    // A band of 9 pixels that starts 4 above the line, laid across the seam between scenery and
    // ground.
    dl.AddRect(m, {-b, g - 4, w + 2 * b, 9}, L.ground.Shade(0.18f), L.ground);
    if (L.groundAccent.a <= 0) return;
    // Pools on the ground scroll with the nearest layer.
    for (int k = -1; k <= 1; ++k)
        for (const Feature& s : streaks_) {
            // Tiles one width apart, moved left by the scroll: at a width of 960 and px = 240, a
            // pool at x = 300 lands at -900, 60 and 1020.
            const float x = s.x + k * w - px;
            if (x < -b - s.w || x > w + b + s.w) continue;
            // With a height of 720 and the line at 432, pools lie between 456 and 684, clear of
            // both edges.
            const float y = g + 24 + s.h * (h - g - 60);
            const float rx = s.w * (0.6f + 0.6f * s.h);  // nearer (lower) pools are larger
            // A faint, wider rim under the pool itself.
            dl.AddEllipse(m, {x, y}, {rx * 1.25f, 9 + 10 * s.h}, Scale(L.groundAccent, 0.35f),
                          Scale(L.groundAccent, 0), 24);
            dl.AddEllipse(m, {x, y}, {rx, 5 + 6 * s.h}, L.groundAccent, Scale(L.groundAccent, 0.55f), 24);
        }
}

// `index` picks both the layer and its prepared shapes, so the two lists must match. `px` is the
// shift from LayerPixels, already wrapped to one tile.
void BackdropView::PaintLayer(DrawList& dl, const Affine& m, size_t index, float px) {
    const BackdropLayer& layer = look_->layers[index];
    const Prepared& p = prepared_[index];
    const float w = width, h = height, b = bleed;
    const float foot = layer.base * h;
    const float top = foot - layer.height;
    // Triangles and polylines below are given points already transformed by P, while rectangles,
    // ellipses and polygons take `m` along with local points. Mixing the two would transform twice
    // or not at all.
    auto P = [&m](float x, float y) { return m.Apply({x, y}); };
    // Colour by height on the strip: the layer's colour at the level of its tallest feature and
    // above, blending to colorBottom at the very bottom. In a strip 720 high with foot 432 and
    // height 120, the foot itself is 120 / 408, about 0.29 of the way.
    auto Shade = [&](float y) {
        return Color::Lerp(layer.color, layer.colorBottom, Clamp01((y - top) / (h - top)));
    };

    // The bank or ridge, filled down to the bottom of the strip.
    const int n = static_cast<int>(p.bank.size());
    const bool faceted = layer.shape == BackdropShape::Ridge;
    // Light from the upper left: slopes rising to the right face it. Judged over a few samples, so
    // the jagged edge does not stripe the mountain.
    auto lit = [&p, n, &layer](int i) {
        const float rise =
            p.bank[static_cast<size_t>((i + 3) % n)] - p.bank[static_cast<size_t>((i + n - 3) % n)];
        return std::clamp(rise / std::max(1.0f, layer.height) * 1.2f, -0.14f, 0.16f);
    };
    // The snow's lower edge wanders gently.
    auto snowDepth = [&p, &layer](int i) {
        const float rel = p.bank[static_cast<size_t>(i)] / std::max(1.0f, layer.height);
        return std::max(0.0f, rel - 0.58f) * layer.height * (0.85f + 0.3f * std::sin(i * 1.3f));
    };
    // Three tiles end to end: with a width of 960 and px = 240 they start at -1200, -240 and 720.
    // Tiles and columns outside the strip and its bleed are skipped.
    for (int k = -1; k <= 1; ++k) {
        const float ox = k * w - px;
        if (ox > w + b || ox + w < -b) continue;
        for (int i = 0; i < n; ++i) {
            const float x0 = ox + w * i / n, x1 = ox + w * (i + 1) / n;
            if (x1 < -b || x0 > w + b) continue;
            // The last column ends on sample 0, which is where the next tile begins, so the edge
            // has no step.
            const float y0 = foot - p.bank[i], y1 = foot - p.bank[(i + 1) % n];
            Color c0 = Shade(y0), c1 = Shade(y1);
            if (faceted) {
                c0 = c0.Shade(lit(i));
                c1 = c1.Shade(lit(i + 1));
            }
            const Color cb = layer.colorBottom;
            // Each column is two triangles that run to the bottom of the strip, not just to the
            // foot. The ground and nearer layers, painted later, cover what should not show.
            dl.AddTriangle(P(x0, y0), P(x1, y1), P(x1, h), c0, c1, cb);
            dl.AddTriangle(P(x0, y0), P(x1, h), P(x0, h), c0, cb, cb);
            if (faceted && layer.accent.a > 0) {
                // Snow on the high ground.
                const float d0 = snowDepth(i), d1 = snowDepth((i + 1) % n);
                if (d0 > 0 || d1 > 0) {
                    // Clamped at 0, so slopes facing away from the light darken the snow while lit
                    // slopes leave it at its own colour.
                    const Color s0 = layer.accent.Shade(std::min(0.0f, lit(i)) * 1.4f);
                    const Color s1 = layer.accent.Shade(std::min(0.0f, lit(i + 1)) * 1.4f);
                    // Where one end has depth 0 the band tapers to a point there, which gives the
                    // snow a sloping end instead of a step.
                    dl.AddTriangle(P(x0, y0), P(x1, y1), P(x1, y1 + d1), s0, s1, s1);
                    dl.AddTriangle(P(x0, y0), P(x1, y1 + d1), P(x0, y0 + d0), s0, s1, s0);
                }
            }
        }
    }
    // Hills and Ridge are bank alone.
    if (p.features.empty()) return;

    // The features standing on the bank.
    for (int k = -1; k <= 1; ++k) {
        const float ox = k * w - px;
        // Widened by reach, because a feature centred outside the strip can still lean into view.
        if (ox - p.reach > w + b || ox + w + p.reach < -b) continue;
        for (const Feature& f : p.features) {
            const float x = ox + f.x;
            if (x + p.reach < -b || x - p.reach > w + b) continue;
            // Looks up the bank at f.x, the place within the tile, not at the scrolled x. The
            // extra 6 pixels sink the foot into the bank so that no gap shows on a slope.
            const float gy = foot - BankAt(p, f.x) + 6;
            switch (layer.shape) {
                case BackdropShape::Pines: {
                    const Color c = layer.color, lit = c.Shade(0.1f), dark = c.Shade(-0.12f);
                    dl.AddRect(m, {x - 6, gy - f.h * 0.16f, 12, f.h * 0.18f}, c.Shade(-0.35f),
                               c.Shade(-0.45f));
                    // Three overlapping tiers from the top down, each wider and painted over the
                    // last. For a pine 100 tall they span 100 to 46, 78 to 26 and 56 to 6 above
                    // the foot. The left half is lit and the right half dark, like the light on
                    // the ridges.
                    for (int t = 0; t < 3; ++t) {
                        const float tierTop = gy - f.h + t * f.h * 0.22f;
                        const float tierBottom = gy - f.h * (0.46f - 0.2f * t);
                        const float half = f.w * (0.42f + 0.2f * t) / 1.1f;
                        const float sway = f.lean * 3;
                        dl.AddPolygon(m, {{x + sway, tierTop}, {x, tierBottom}, {x - half, tierBottom}}, lit);
                        dl.AddPolygon(m, {{x + sway, tierTop}, {x + half, tierBottom}, {x, tierBottom}},
                                      dark);
                    }
                    if (layer.accent.a > 0) {
                        // Snow resting on the tiers.
                        for (int t = 0; t < 3; ++t) {
                            const float tierTop = gy - f.h + t * f.h * 0.22f;
                            const float half = f.w * (0.42f + 0.2f * t) / 1.1f;
                            // Tier top minus tier bottom, so it is negative, and subtracting it
                            // moves down the screen. For the first tier of a pine 100 tall it is
                            // -54, and the snow ends 18.9 below the tip, 0.35 of the way along the
                            // slope.
                            const float dy = f.h * (0.46f - 0.2f * t) - f.h + t * f.h * 0.22f;
                            dl.AddPolygon(m,
                                          {{x, tierTop},
                                           {x + half * 0.35f, tierTop - dy * 0.35f},
                                           {x - half * 0.35f, tierTop - dy * 0.35f}},
                                          layer.accent);
                        }
                    }
                    break;
                }
                case BackdropShape::DeadTrees: {
                    const Color c = layer.color;
                    const float lean = f.lean * f.h * 0.15f;
                    // The middle is shifted against the lean to put a kink in the trunk: at height
                    // 200 and full lean the tip is 30 to the side but the middle only 12 - 10 = 2.
                    const Vec2 a{x, gy}, mid{x + lean * 0.4f - f.lean * 10, gy - f.h * 0.5f},
                        tip{x + lean, gy - f.h};
                    dl.AddPolyline({P(a.x, a.y), P(mid.x, mid.y)}, 16, c);
                    dl.AddPolyline({P(mid.x, mid.y), P(tip.x, tip.y)}, 10, c);
                    // Roots splayed on the bank.
                    dl.AddPolygon(m, {{x - 22, gy + 4}, {x, gy - 26}, {x + 22, gy + 4}}, c);
                    // Branches leave at 0.45, 0.62 and 0.79 of the way up and get shorter and
                    // thinner. One bit each decides the side, so a tree keeps its shape from frame
                    // to frame.
                    for (int br = 0; br < 3; ++br) {
                        const float at = 0.45f + 0.17f * br;
                        const Vec2 from = Vec2::Lerp(a, tip, at);
                        const float side = ((f.bits >> br) & 1) ? 1.0f : -1.0f;
                        const float len = f.h * (0.34f - 0.06f * br);
                        const Vec2 end{from.x + side * len * 0.8f, from.y - len * 0.55f};
                        const Vec2 twig{end.x + side * len * 0.3f, end.y + len * 0.12f};
                        dl.AddPolyline({P(from.x, from.y), P(end.x, end.y)}, 7 - br * 1.5f, c);
                        dl.AddPolyline({P(end.x, end.y), P(twig.x, twig.y)}, 3.5f, c);
                        if (layer.accent.a > 0) {
                            // Moss hanging from the branches.
                            const Vec2 hang = Vec2::Lerp(from, end, 0.7f);
                            dl.AddPolyline({P(hang.x, hang.y), P(hang.x + 2, hang.y + 30 + 10 * br),
                                            P(hang.x - 1, hang.y + 46 + 12 * br)},
                                           4, layer.accent);
                        }
                    }
                    break;
                }
                case BackdropShape::Reeds: {
                    // Five to eight blades, spaced 9 pixels apart around x.
                    const int blades = 5 + static_cast<int>(f.bits % 4);
                    for (int j = 0; j < blades; ++j) {
                        const float bx = x + (j - blades / 2.0f) * 9;
                        // Two bits per blade pick 0.55, 0.7, 0.85 or 1 of the full height. The bit
                        // pairs overlap, so neighbouring blades share one.
                        const float bh = f.h * (0.55f + 0.45f * (((f.bits >> j) & 3) / 3.0f));
                        // Outer blades bend outwards, so the tuft fans open, and the lean tips it
                        // as a whole.
                        const float bend = (j - blades / 2.0f) * 5 + f.lean * 8;
                        const Color c = j % 2 ? layer.color : layer.color.Shade(0.1f);
                        dl.AddTriangle(P(bx - 4, gy), P(bx + 4, gy), P(bx + bend, gy - bh), layer.colorBottom,
                                       layer.colorBottom, c);
                        // Heads on blades 1, 4 and 7, set at 0.85 of both bend and height to sit
                        // on the blade.
                        if (layer.accent.a > 0 && j % 3 == 1)
                            dl.AddEllipse(m, {bx + bend * 0.85f, gy - bh * 0.85f}, {5, 14}, layer.accent,
                                          layer.accent.Shade(-0.2f), 10);
                    }
                    break;
                }
                case BackdropShape::Ruins: {
                    const Color c = layer.color, lit = c.Shade(0.12f);
                    // 0 is a single column, 1 an arch on two columns, 2 a piece of wall.
                    const int kind = static_cast<int>(f.bits % 3);
                    // Shared by the single column and the arch. The body goes first so that the
                    // lit side, plinth and accent line lie on it.
                    auto column = [&](float cx, float ch, bool broken) {
                        const float cw = f.w;
                        if (broken) {
                            dl.AddSimplePolygon(m,
                                                {{cx - cw / 2, gy},
                                                 {cx - cw / 2, gy - ch},
                                                 {cx - cw * 0.1f, gy - ch + 14},
                                                 {cx + cw * 0.15f, gy - ch - 10},
                                                 {cx + cw / 2, gy - ch + 22},
                                                 {cx + cw / 2, gy}},
                                                c);
                        } else {
                            dl.AddRect(m, {cx - cw / 2, gy - ch, cw, ch}, c, layer.colorBottom);
                            dl.AddRect(m, {cx - cw * 0.75f, gy - ch - 14, cw * 1.5f, 16}, lit, c);
                        }
                        dl.AddRect(m, {cx - cw / 2, gy - ch + 16, cw * 0.28f, ch - 16}, lit, c);  // lit side
                        dl.AddRect(m, {cx - cw * 0.7f, gy - 14, cw * 1.4f, 14}, lit, c);          // plinth
                        if (layer.accent.a > 0)
                            dl.AddPolyline(
                                {P(cx + cw * 0.2f, gy - ch * 0.8f), P(cx + cw * 0.05f, gy - ch * 0.55f),
                                 P(cx + cw * 0.3f, gy - ch * 0.3f)},
                                4, layer.accent);
                    };
                    if (kind == 0) {
                        column(x, f.h, (f.bits >> 4) & 1);
                    } else if (kind == 1) {
                        // An arch between two columns.
                        const float span = f.h * 0.55f, r = span / 2 + f.w / 2;
                        column(x - span / 2, f.h * 0.75f, false);
                        column(x + span / 2, f.h * 0.75f, false);
                        // Outer curve from left to right, then the inner one back, so the outline
                        // closes as a band without crossing itself. It rests on the capitals,
                        // whose tops are 14 above the columns.
                        std::vector<Vec2> arch;
                        const float cy = gy - f.h * 0.75f - 14;
                        for (int s = 0; s <= 12; ++s) {
                            const float t = 3.14159f * s / 12;
                            arch.push_back({x - std::cos(t) * r, cy - std::sin(t) * r});
                        }
                        for (int s = 12; s >= 0; --s) {
                            const float t = 3.14159f * s / 12;
                            arch.push_back(
                                {x - std::cos(t) * (r - f.w * 0.8f), cy - std::sin(t) * (r - f.w * 0.8f)});
                        }
                        dl.AddSimplePolygon(m, arch, c);
                    } else {
                        // A stretch of broken wall, stepped where it fell.
                        const float ww = f.h * 0.9f, wh = f.h * 0.5f;
                        dl.AddSimplePolygon(m,
                                            {{x - ww / 2, gy},
                                             {x - ww / 2, gy - wh},
                                             {x - ww * 0.15f, gy - wh},
                                             {x - ww * 0.15f, gy - wh * 0.7f},
                                             {x + ww * 0.15f, gy - wh * 0.7f},
                                             {x + ww * 0.15f, gy - wh * 0.4f},
                                             {x + ww / 2, gy - wh * 0.4f},
                                             {x + ww / 2, gy}},
                                            c);
                        // Courses at a quarter, half and three quarters of the wall's height. The
                        // lowest runs the full length; the upper two stay on the left 0.35, the
                        // part that still stands at full height.
                        for (int row = 1; row < 4; ++row)
                            dl.AddRect(m,
                                       {x - ww / 2, gy - wh * row / 4.0f, ww * (row < 2 ? 1.0f : 0.35f), 3},
                                       c.Shade(-0.25f), c.Shade(-0.25f));
                    }
                    break;
                }
                case BackdropShape::Crags: {
                    const Color c = layer.color, lit = c.Shade(0.14f);
                    const float cw = f.w, lean = f.lean * cw * 0.35f;
                    const Vec2 tip{x + lean, gy - f.h};
                    dl.AddSimplePolygon(m,
                                        {{x - cw / 2, gy + 6},
                                         {x - cw * 0.32f, gy - f.h * 0.45f},
                                         tip,
                                         {x + cw * 0.22f, gy - f.h * 0.58f},
                                         {x + cw * 0.36f, gy - f.h * 0.3f},
                                         {x + cw / 2, gy + 6}},
                                        c);
                    // The left face, laid over the full outline with the same left edge and tip,
                    // so it leans with the spire.
                    dl.AddPolygon(m,
                                  {{x - cw / 2, gy + 6},
                                   {x - cw * 0.32f, gy - f.h * 0.45f},
                                   tip,
                                   {x - cw * 0.05f, gy + 6}},
                                  lit);
                    if (layer.accent.a > 0) {
                        // Cracks lit from inside by the lava.
                        std::vector<Vec2> crack;
                        // Five points zigzag up to 0.62 of the height and drift with the lean to
                        // stay on the rock. The same line is drawn twice, wide and faint for the
                        // glow, then narrow at full strength.
                        for (int s = 0; s <= 4; ++s) {
                            const float t = s / 4.0f;
                            crack.push_back(P(x + cw * 0.08f * ((s % 2) ? 1 : -1) + lean * t * 0.6f,
                                              gy - f.h * 0.62f * t));
                        }
                        dl.AddPolyline(crack, 12, Scale(layer.accent, 0.25f));
                        dl.AddPolyline(crack, 4, layer.accent);
                    }
                    break;
                }
                case BackdropShape::Rocks: {
                    const Color c = layer.color;
                    const float rw = f.w * 0.5f, rh = f.h * 0.45f;
                    // The centre is just 0.55 of the half-height above the foot, so the rock
                    // reaches below it and looks settled in the ground. The highlight sits up and
                    // to the left, towards the light.
                    dl.AddEllipse(m, {x, gy - rh * 0.55f}, {rw, rh}, c, c.Shade(-0.3f), 20);
                    dl.AddEllipse(m, {x - rw * 0.3f, gy - rh * 0.95f}, {rw * 0.45f, rh * 0.35f},
                                  c.Shade(0.18f), c.Shade(0.05f), 14);
                    if (layer.accent.a > 0)
                        dl.AddEllipse(m, {x - rw * 0.1f, gy - rh * 1.35f}, {rw * 0.8f, rh * 0.28f},
                                      layer.accent, layer.accent.Shade(-0.1f), 16);
                    break;
                }
                case BackdropShape::Groves: {
                    const Color c = layer.color, lit = c.Shade(0.16f), dark = c.Shade(-0.18f);
                    // Places the crown so its top stays just within the feature's height: at
                    // height 100 and width 45, r is 27 and the centre is 73 above the foot.
                    const float r = f.w * 0.6f, cy = gy - f.h + r;
                    dl.AddRect(m, {x - 7, cy, 14, gy - cy}, layer.colorBottom.Shade(-0.3f),
                               layer.colorBottom.Shade(-0.45f));
                    // The dark lobe on the right and the one on the left go under the main crown,
                    // and the highlight at the upper left goes on top. The trunk came first, so
                    // the crown hides its upper end.
                    dl.AddEllipse(m, {x + r * 0.45f, cy + r * 0.3f}, {r * 0.75f, r * 0.7f}, dark, dark, 20);
                    dl.AddEllipse(m, {x - r * 0.45f, cy + r * 0.35f}, {r * 0.7f, r * 0.65f}, c, dark, 20);
                    dl.AddEllipse(m, {x, cy}, {r, r * 0.85f}, c, c.Shade(-0.08f), 24);
                    dl.AddEllipse(m, {x - r * 0.3f, cy - r * 0.3f}, {r * 0.5f, r * 0.4f}, lit, c, 16);
                    if (layer.accent.a > 0)
                        for (int s = 0; s < 3; ++s)
                            dl.AddEllipse(m, {x + (s - 1) * r * 0.5f, cy + r * (0.1f + 0.2f * (s % 2))},
                                          {6, 6}, layer.accent, layer.accent, 8);
                    break;
                }
                default:
                    break;
            }
        }
    }
}

// Works out each position from the particle's start and shownClock_ alone and stores nothing, so
// drawing twice on one tick gives the same picture. Weather does not follow the layers' scroll.
void BackdropView::PaintWeather(DrawList& dl, const Affine& m) {
    const BackdropLook& L = *look_;
    const float w = width, h = height, b = bleed, span = w + 2 * b;
    const Color col = L.weatherColor;
    // Wraps v into the range from lo up to lo + len. For snow on a strip 720 high, lo is -10 and
    // len 740, so 735 comes back as -5.
    auto around = [](float v, float lo, float len) {
        const float u = v - lo;
        return lo + u - std::floor(u / len) * len;
    };
    for (const Particle& p : particles_) {
        // Each particle runs on its own time, so its fall, sway and pulse all speed up or slow
        // down together.
        const float t = shownClock_ * p.speed;
        switch (L.weather) {
            case BackdropWeather::Fireflies: {
                const float x = p.x + std::sin(t + p.phase) * 40;
                // The fmod folds the start into a band from 0.3 to 0.95 of the height, where the
                // fly hovers without travelling.
                const float y = h * 0.3f + std::fmod(p.y, h * 0.65f) + std::cos(t * 1.3f + p.phase) * 24;
                // The negative half of the wave is cut off, so a fly rests at 0.45 for half of
                // each cycle and then swells to 1.
                const float glow = 0.45f + 0.55f * std::max(0.0f, std::sin(t * 2.2f + p.phase * 3));
                dl.AddEllipse(m, {x, y}, {16, 16}, Scale(col, 0.35f * glow), Scale(col, 0), 12);
                dl.AddEllipse(m, {x, y}, {4, 4}, Scale(col.Shade(0.5f), 0.9f * glow), Scale(col, 0.6f * glow),
                              8);
                break;
            }
            case BackdropWeather::Snow: {
                // The range goes 10 pixels past both edges, more than a flake's radius of at most
                // 7, so the jump back to the top happens outside the strip.
                const float y = around(p.y + t * 60, -10, h + 20);
                const float x = around(p.x + std::sin(t * 0.8f + p.phase) * 18 - t * 14, -b, span);
                const float s = 3 + 4 * p.size;
                dl.AddEllipse(m, {x, y}, {s, s}, Scale(col, 0.9f), Scale(col, 0.5f), 8);
                break;
            }
            case BackdropWeather::Embers: {
                const float y = around(p.y - t * 55, -10, h + 20);
                const float x = p.x + std::sin(t * 1.7f + p.phase) * 22;
                // Full strength in the lower part, fading to nothing at the top edge: at a height
                // of 720 the fade starts at y = 450. A rising ember is gone before it wraps back
                // to the bottom.
                const float fade = Clamp01(y / h * 1.6f);
                dl.AddEllipse(m, {x, y}, {10 * p.size, 10 * p.size}, Scale(col, 0.3f * fade), Scale(col, 0),
                              10);
                dl.AddEllipse(m, {x, y}, {3 * p.size, 3 * p.size}, Scale(col.Shade(0.5f), fade),
                              Scale(col, fade), 6);
                break;
            }
            case BackdropWeather::Spores:
            case BackdropWeather::Motes: {
                // The two share their path and pulse; spores rise twice as fast and are larger,
                // while motes also drift to the right.
                const bool spores = L.weather == BackdropWeather::Spores;
                const float y = around(p.y - t * (spores ? 12 : 6), 0, h);
                const float x =
                    around(p.x + std::sin(t * 0.6f + p.phase) * 30 + t * (spores ? 0 : 8), -b, span);
                const float glow = 0.5f + 0.5f * std::sin(t * 1.4f + p.phase);
                const float s = spores ? 5 * p.size : 3 * p.size;
                dl.AddEllipse(m, {x, y}, {s * 3, s * 3}, Scale(col, 0.22f * glow), Scale(col, 0), 10);
                dl.AddEllipse(m, {x, y}, {s, s}, Scale(col, 0.5f + 0.4f * glow), Scale(col, 0.2f), 8);
                break;
            }
            case BackdropWeather::Leaves: {
                const float y = around(p.y + t * 40, -20, h + 40);
                const float x = around(p.x - t * 30 + std::sin(t + p.phase) * 30, -b, span);
                // One wave drives both the tilt and the thickness, which goes from 0.4 to 1 of
                // full, so the leaf seems to turn over as it swings.
                const float turn = std::sin(t * 2 + p.phase);
                const Affine leaf = m * Affine::TRS({x, y}, turn * 60, {1, 1});
                // Derived from the fixed phase, so a leaf keeps its shade for as long as the look
                // is shown.
                const Color c = (static_cast<int>(p.phase * 10) % 2) ? col : col.Shade(-0.2f);
                dl.AddEllipse(leaf, {0, 0}, {9 * p.size, 4 * p.size * (0.4f + 0.6f * std::fabs(turn))}, c, c,
                              10);
                break;
            }
            // Prepare makes no particles for None, so this merely completes the switch.
            case BackdropWeather::None:
                break;
        }
    }
}

}  // namespace lk
