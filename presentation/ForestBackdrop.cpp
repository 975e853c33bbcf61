/*
 * Paints a forest from simple shapes, back to front, so the order of the draw calls decides what
 * covers what. Awake scatters the trees and fireflies once from the seed, and Draw moves them by
 * offsets computed from clock_, which Update advances. Stored positions never change, so the
 * motion cannot drift away.
 */
#include "presentation/ForestBackdrop.h"

#include "engine/core/Random.h"

#include <cmath>

namespace lk {

void ForestBackdrop::Awake() {
    Random r(seed);
    trees_.clear();
    for (int layer = 0; layer < 3; ++layer) {
        int count = 9 + layer * 3;
        for (int i = 0; i < count; ++i) {
            // Each tree gets its own slot, so none bunch up: with width 1080 and 9 trees a slot is
            // 120 wide, and the first tree lands between 12 and 108.
            float x = (i + r.Range(0.1f, 0.9f)) * width / count;
            float h = r.Range(160.0f, 260.0f) * (0.7f + layer * 0.25f);
            // At the default size the bases lie around y = 500, 545 and 590 for the three layers,
            // give or take 10; y grows downwards.
            trees_.push_back({x, height * (groundLine - 0.1f + 0.045f * layer) + r.Range(-10.0f, 10.0f), h,
                              h * 0.42f, layer});
        }
    }
    flies_.clear();
    for (int i = 0; i < 18; ++i)
        flies_.push_back({r.Range(0.0f, width), r.Range(height * 0.3f, height * 0.95f), r.Range(0.0f, 6.28f),
                          r.Range(0.3f, 0.9f)});
}

void ForestBackdrop::Draw(DrawList& dl, const Affine& world) {
    const float w = width, h = height;
    Affine m = world * Affine::TRS({-w / 2, -h / 2}, 0, {1, 1});  // local frame: top-left origin
    dl.AddRect(m, {0, 0, w, h}, skyTop, skyBottom);
    // Moon with a soft halo.
    dl.AddEllipse(m, {w * 0.86f, h * 0.34f}, {150, 150}, Color::RGB(0xfff1c9, 0.18f),
                  Color::RGB(0xfff1c9, 0));
    dl.AddEllipse(m, {w * 0.86f, h * 0.34f}, {62, 62}, Color::RGB(0xfff6dc), Color::RGB(0xf2dca8));
    dl.AddEllipse(m, {w * 0.84f, h * 0.325f}, {14, 10}, Color::RGB(0xe9cf98), Color::RGB(0xe9cf98));
    // Stars.
    Random r(seed + 11);
    for (int i = 0; i < 40; ++i) {
        float x = r.Range(0.0f, w), y = r.Range(0.0f, h * 0.45f);
        float tw = 0.5f + 0.5f * std::sin(clock_ * r.Range(1.0f, 3.0f) + i);
        float s = r.Range(2.0f, 4.5f);
        dl.AddEllipse(m, {x, y}, {s, s}, Color::RGB(0xfffbe8, 0.35f + 0.5f * tw), Color::RGB(0xfffbe8, 0), 8);
    }
    // Hills, far to near.
    auto hills = [&](float baseY, float amp, float freq, float phase, Color c) {
        std::vector<Vec2> pts;
        pts.push_back({0, h});
        for (int i = 0; i <= 24; ++i) {
            float x = w * i / 24;
            // The factor runs from 0.2 to 1, so the ridge stays above baseY; the two bottom
            // corners close the shape.
            pts.push_back({x, baseY - amp * (0.6f + 0.4f * std::sin(x * freq + phase))});
        }
        pts.push_back({w, h});
        dl.AddSimplePolygon(m, pts, c);
    };
    hills(h * (groundLine - 0.12f), 90, 0.006f, 1.3f, farHills);
    // Pines, each layer darker and larger, swaying a touch.
    for (int layer = 0; layer < 3; ++layer) {
        if (layer == 1) hills(h * (groundLine - 0.03f), 50, 0.009f, 0.4f, nearHills);
        Color c = Color::Lerp(Color::RGB(0x2d3a5a), Color::RGB(0x102418), layer / 2.0f);
        for (auto& t : trees_) {
            if (t.layer != layer) continue;
            float sway = std::sin(clock_ * 0.6f + t.x * 0.01f) * (2.0f + layer);
            float tiers = 3;
            for (int k = 0; k < 3; ++k) {
                // Three overlapping triangles make a pine. With base 500 and height 200 they span
                // 300 to 410, 344 to 450 and 388 to 490. Only the tips sway, the top one fully and
                // the lower ones by two thirds and one third.
                float top = t.base - t.height + k * t.height * 0.22f;
                float bottom = t.base - t.height * (0.45f - 0.2f * k);
                float half = t.width * (0.45f + 0.22f * k) / 1.1f;
                dl.AddPolygon(
                    m, {{t.x + sway * (1 - k / tiers), top}, {t.x + half, bottom}, {t.x - half, bottom}}, c);
            }
            dl.AddRect(m, {t.x - 7, t.base - t.height * 0.08f, 14, t.height * 0.12f}, c.Shade(-0.3f),
                       c.Shade(-0.3f));
        }
    }
    // The ground the fight stands on.
    dl.AddRect(m, {0, h * groundLine, w, h * (1 - groundLine)}, ground, ground.Shade(-0.45f));
    dl.AddRect(m, {0, h * groundLine - 6, w, 10}, ground.Shade(0.2f), ground);
    // Fireflies.
    for (auto& f : flies_) {
        float x = f.x + std::sin(clock_ * f.speed + f.phase) * 40;
        float y = f.y + std::cos(clock_ * f.speed * 1.3f + f.phase) * 24;
        // The max holds the glow at 0.45 for half of each cycle, then lets it swell to 1.
        float glow = 0.45f + 0.55f * std::max(0.0f, std::sin(clock_ * 2.2f * f.speed + f.phase * 3));
        dl.AddEllipse(m, {x, y}, {16, 16}, Color::RGB(0xd8ff7a, 0.35f * glow), Color::RGB(0xd8ff7a, 0), 12);
        dl.AddEllipse(m, {x, y}, {4, 4}, Color::RGB(0xf4ffc0, 0.9f * glow), Color::RGB(0xf4ffc0, 0.6f * glow),
                      8);
    }
}

}  // namespace lk
