/*
 * Turns pointer events into a camera position and size, and writes these to the world layer as an
 * offset and a scale. A drag moves the position at once, while the wheel only sets a target size
 * and an anchor point; Update then does the easing, the gliding and the clamping. Whatever changes
 * position or size must be followed by Apply, or the layer keeps showing the old view.
 */
#include "story/editor/CameraController.h"

#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "story/editor/StoryEditor.h"

#include <algorithm>
#include <cmath>

namespace lk {

namespace {
Vec2 ScreenCentre(const GameContext& ctx) {
    return {ctx.screen.canvasWidth / 2, ctx.screen.canvasHeight / 2};
}
}  // namespace

Vec2 CameraConstroller::ScreenToWorld(Vec2 screen) const {
    return position + (screen - ScreenCentre(Ctx())) * PixelSize();
}

Vec2 CameraConstroller::WorldToScreen(Vec2 w) const {
    return ScreenCentre(Ctx()) + (w - position) / PixelSize();
}

float CameraConstroller::ZoomAfterScroll(float target, float s) {
    if (s == 0 || !std::isfinite(s)) return target;
    // The step is a share of the current target, so zooming feels even at any size: from 128, a
    // value of 0.3 gives 128 - 25.6 = 102.4.
    return std::clamp(target - s * target / 1.5f, kMinSize, kMaxSize);
}

Vec2 CameraConstroller::Clamp(Vec2 p, float w, float h, Vec2 canvas) {
    // std::clamp is undefined when lo is above hi, which happens here once the view is larger than
    // the canvas.
    auto one = [](float v, float lo, float hi) {
        if (v < lo) return lo;
        if (v > hi) return hi;
        return v;
    };
    return {one(p.x, w - canvas.x / 2, canvas.x / 2 - w), one(p.y, h - canvas.y / 2, canvas.y / 2 - h)};
}

void CameraConstroller::CentreOn(Vec2 w) {
    position = w;
    inertia = {};
    const float k = PixelSize();
    position =
        Clamp(position, Ctx().screen.canvasWidth / 2 * k, Ctx().screen.canvasHeight / 2 * k, canvasSize);
    Apply();
}

void CameraConstroller::Apply() {
    if (!world) return;
    const float zoom = 1.0f / PixelSize();
    world->scale = {zoom, zoom};
    world->position = ScreenCentre(Ctx()) - position * zoom;
}

void CameraConstroller::Start() {
    Apply();
}

void CameraConstroller::OnBeginDrag(PointerEvent& e) {
    // A second button pressed during a drag cannot take it over.
    if (dragging || (e.button != PointerButton::Secondary && e.button != PointerButton::Middle)) return;
    dragging = true;
    usedButton = e.button;
    inertia = {};
}

void CameraConstroller::OnDrag(PointerEvent& e) {
    if (!dragging || e.button != usedButton) return;
    // The canvas follows the pointer.
    position -= e.delta * PixelSize();
    const float k = PixelSize();
    position =
        Clamp(position, Ctx().screen.canvasWidth / 2 * k, Ctx().screen.canvasHeight / 2 * k, canvasSize);
    Apply();
}

void CameraConstroller::OnEndDrag(PointerEvent& e) {
    if (!dragging || e.button != usedButton) return;
    dragging = false;
    // The last movement becomes the glide, in world units per frame, negated because the camera
    // moves against the pointer.
    inertia = e.delta * -PixelSize();
    usedButton = -1;
}

void CameraConstroller::OnPointerClick(PointerEvent& e) {
    if (e.button != PointerButton::Secondary || dragging || e.dragging || !editor) return;
    editor->OpenDefaultMenu(e.position);
}

void CameraConstroller::OnScroll(PointerEvent& e, float amount) {
    const float next = ZoomAfterScroll(targetZoom, amount);
    if (next == targetZoom) return;
    targetZoom = next;
    // The point under the pointer stays under it while the zoom settles.
    zoomAnchorScreen_ = e.position;
    zoomAnchorWorld_ = ScreenToWorld(e.position);
    zoomAnchored_ = true;
}

void CameraConstroller::Update(float dt) {
    const float before = size;
    // Capping the factor at 1 keeps a long frame from overshooting the target.
    size = Lerp(size, targetZoom, std::min(1.0f, dt * 8));
    // Easing alone would only creep closer, so the last bit is snapped; the exact match also
    // releases the anchor below.
    if (std::abs(size - targetZoom) < 0.01f) size = targetZoom;
    if (zoomAnchored_) {
        // ScreenToWorld solved for position, with the anchor's screen and world points held fixed.
        position = zoomAnchorWorld_ - (zoomAnchorScreen_ - ScreenCentre(Ctx())) * PixelSize();
        if (size == targetZoom) zoomAnchored_ = false;
    }
    bool moved = size != before;
    if (!dragging && (inertia.x != 0 || inertia.y != 0)) {
        position += inertia;
        inertia = inertia * (1 - std::min(1.0f, dt * 8));
        if (std::abs(inertia.x) < 0.01f && std::abs(inertia.y) < 0.01f) inertia = {};
        moved = true;
    }
    const float k = PixelSize();
    const Vec2 clamped =
        Clamp(position, Ctx().screen.canvasWidth / 2 * k, Ctx().screen.canvasHeight / 2 * k, canvasSize);
    moved = moved || clamped.x != position.x || clamped.y != position.y;
    position = clamped;
    if (moved) Apply();
}

}  // namespace lk
