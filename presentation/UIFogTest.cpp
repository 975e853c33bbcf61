/*
 * Draws a veil with a soft round hole and eases that hole towards its goal. The Show methods and
 * Hide only set goals; Update moves currentRadius and highlightPoint towards them frame by frame.
 * Draw and StampDraw both take the hole from DrawnHole, so the stamp changes along with the
 * picture.
 */
#include "presentation/UIFogTest.h"

#include "engine/scene/GameContext.h"
#include "engine/ui/DrawStamp.h"
#include "engine/ui/AmbientTick.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace lk {

namespace {
// Close enough to no fog to call it none: the approach would otherwise never arrive.
constexpr float kArrived = 0.002f;
}  // namespace

void UIFogTest::Awake() {
    radius = currentRadius = kNoFog;
}

float UIFogTest::ScreenWidth() const {
    // The floor of 1 here and in ScreenHeight keeps the conversions below from dividing by zero.
    return std::max(1.0f, Ctx().screen.canvasWidth);
}
float UIFogTest::ScreenHeight() const {
    return std::max(1.0f, Ctx().screen.canvasHeight);
}

bool UIFogTest::HasHighlight(const std::string& id) const {
    for (const Highlight& h : highlights)
        if (h.highlightID == id) return true;
    return false;
}

// The first entry with the id wins; an unknown id leaves the fog as it was.
void UIFogTest::ShowHighlight(const std::string& id) {
    for (const Highlight& h : highlights) {
        if (h.highlightID != id) continue;
        radius = h.targetRadius;
        currentTarget = h.highlightTarget;
        mode = h.highlightType;
        // Converted at once because Update follows the target only while currentRadius is below
        // kNoFog, which is not yet so when the fog starts from nothing.
        if (currentTarget) targetPoint = Converted(currentTarget, mode);
        return;
    }
}

void UIFogTest::ShowCustomHighlight(Node* target, float rad, HighlightType highlightType) {
    radius = rad;
    currentTarget = target;
    mode = highlightType;
}

void UIFogTest::Hide() {
    // The target is kept, so the hole stays over it while it widens.
    radius = kNoFog;
}

Vec2 UIFogTest::GetPositionFromScreen(Vec2 point) const {
    const float w = ScreenWidth(), h = ScreenHeight();
    // The margin that centres the width. On a 1000 by 2000 canvas a is 0.25, so x 0 maps to 0.25,
    // 500 to 0.5 and 1000 to 0.75.
    const float a = (1 - w / h) / 2;
    return {Lerp(a, 1 - a, point.x / w), point.y / h};
}

Vec2 UIFogTest::GetPositionFromWorld(Vec2 point) const {
    return GetPositionFromScreen(point);
}

Vec2 UIFogTest::ToScreen(Vec2 fogPoint) const {
    const float w = ScreenWidth(), h = ScreenHeight();
    const float a = (1 - w / h) / 2;
    // Equal to w / h, 0.5 in the example above, so 0.75 maps back to (0.75 - 0.25) / 0.5 * 1000 =
    // 1000.
    const float span = 1 - 2 * a;
    return {span != 0 ? (fogPoint.x - a) / span * w : w / 2, fogPoint.y * h};
}

Vec2 UIFogTest::Converted(Node* target, HighlightType type) const {
    const Vec2 p = target->WorldPosition();
    return type == HighlightType::World ? GetPositionFromWorld(p) : GetPositionFromScreen(p);
}

float UIFogTest::RevealRadius() const {
    return currentRadius +
           static_cast<float>(std::sin(Ctx().time.time * bounceSpeed)) * 0.001f * bounceMagnitude;
}

void UIFogTest::Update(float dt) {
    // The time used for drawing moves only when the ambient tick does, so the drawn breathing
    // advances in those steps, while RevealRadius follows the running clock.
    if (const int64_t tick = AmbientTick(Ctx()); tick != tick_) {
        tick_ = tick;
        shownTime_ = Ctx().time.time;
    }
    if (currentTarget && currentRadius < kNoFog) {
        // A destroyed target is let go and the hole stays at the last point it had.
        if (currentTarget->IsDestroyed())
            currentTarget = nullptr;
        else
            targetPoint = Converted(currentTarget, mode);
    }
    // Clamped so a long frame lands on the target instead of passing it: 0.5 s at speed 4 gives 2,
    // cut to 1.
    const float track = std::clamp(dt * trackSpeed, 0.0f, 1.0f);
    highlightPoint = Vec2::Lerp(highlightPoint, targetPoint, track);
    currentRadius += (radius - currentRadius) * std::clamp(dt * focusSpeed, 0.0f, 1.0f);
    // With the goal at 1.5, anything above 1.498 becomes 1.5 and Showing turns false.
    if (radius >= kNoFog && currentRadius > kNoFog - kArrived) currentRadius = kNoFog;
}

void UIFogTest::DrawnHole(Vec2& centre, float& r, float& widest) const {
    const float scale = Ctx().screen.scale;
    const float pixel = scale > 0 ? 1 / scale : 1;
    // At scale 2 a pixel is 0.5 canvas units, so 10.3 becomes round(20.6) * 0.5 = 10.5.
    auto snap = [pixel](float v) { return std::round(v / pixel) * pixel; };
    const Vec2 c = RevealCentre();
    centre = {snap(c.x), snap(c.y)};
    const float breath = static_cast<float>(std::sin(shownTime_ * bounceSpeed)) * 0.001f * bounceMagnitude;
    r = snap(std::max(0.0f, (currentRadius + breath) * ScreenHeight()));
    // The sine peaks at 1, and fabs keeps this the upper bound for a negative magnitude too.
    widest = snap((currentRadius + 0.001f * std::fabs(bounceMagnitude)) * ScreenHeight());
}

bool UIFogTest::StampDraw(DrawStamp& stamp, const Affine&, float) const {
    // Whatever Draw depends on must be added here. With no fog only this flag counts, so changes
    // made while hidden leave the stamp alone.
    stamp.Add(Showing());
    if (!Showing()) return true;
    Vec2 c;
    float r, widest;
    DrawnHole(c, r, widest);
    stamp.Add(ScreenWidth());
    stamp.Add(ScreenHeight());
    stamp.Add(c);
    stamp.Add(r);
    stamp.Add(widest);
    stamp.Add(edgeSoftness);
    stamp.Add(fogColor);
    stamp.Add(segments);
    return true;
}

bool UIFogTest::MovesSlowly() const {
    const float h = ScreenHeight();
    return std::fabs(radius - currentRadius) * h < 2 && (targetPoint - highlightPoint).Length() * h < 2;
}

void UIFogTest::Draw(DrawList& dl, const Affine&) {
    if (!Showing()) return;
    const float w = ScreenWidth(), h = ScreenHeight();
    Vec2 c;
    float r, widest;
    DrawnHole(c, r, widest);
    // A radius of 200 gives a rim of 70, from 165 to 235; a radius of 20 gives 7, raised to 24,
    // from 8 to 32.
    const float soft = std::clamp(r * edgeSoftness, 24.0f, 160.0f);
    const float inner = std::max(0.0f, r - soft / 2), outer = r + soft / 2;
    // Beyond the farthest corner the hole shows everything: nothing to draw.
    float far = 0;
    for (Vec2 corner : {Vec2{0, 0}, Vec2{w, 0}, Vec2{0, h}, Vec2{w, h}})
        far = std::max(far, (corner - c).Length());
    if (inner >= far) return;
    // Rings from the clear hole out past the corners: clear, half, full, full, full. Two steps
    // over the rim ease the edge in rather than drawing a line. The fourth ring lies where the
    // breathing rim reaches at its widest, so the veil beyond it stays the same from frame to
    // frame and a window redraws only the hole's square while the hole breathes.
    const float widestOuter = widest + std::clamp(widest * edgeSoftness, 24.0f, 160.0f) / 2;
    // Never less than outer, which keeps the radii in rising order so the bands do not fold over
    // each other.
    const float still = std::max(outer, std::min(widestOuter, far));
    const float radii[5] = {inner, (inner + outer) / 2, outer, still, std::max(still, far) + 8};
    const float alphas[5] = {0, 0.42f, 1, 1, 1};
    const int n = std::max(12, segments);
    verts_.clear();
    idx_.clear();
    verts_.reserve(static_cast<size_t>(5 * n));
    for (int ring = 0; ring < 5; ++ring) {
        const Color col = fogColor.WithAlpha(fogColor.a * alphas[ring]);
        for (int i = 0; i < n; ++i) {
            const float t = 6.28318531f * static_cast<float>(i) / static_cast<float>(n);
            verts_.push_back({{c.x + std::cos(t) * radii[ring], c.y + std::sin(t) * radii[ring]}, col});
        }
    }
    // The clear core draws nothing, so the bands start at the rim.
    for (int band = 0; band < 4; ++band) {
        const uint32_t a0 = static_cast<uint32_t>(band * n), b0 = static_cast<uint32_t>((band + 1) * n);
        for (int i = 0; i < n; ++i) {
            // The remainder closes the circle: with 72 segments, vertex 71 joins vertex 0.
            const uint32_t j = static_cast<uint32_t>((i + 1) % n), k = static_cast<uint32_t>(i);
            // Two triangles fill the piece between neighbouring spokes of rings band and band + 1;
            // vertex i of a ring sits at ring * n + i.
            idx_.insert(idx_.end(), {a0 + k, b0 + k, b0 + j, a0 + k, b0 + j, a0 + j});
        }
    }
    dl.AddMesh(verts_, idx_);
}

}  // namespace lk
