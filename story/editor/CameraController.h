#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/Pointer.h"

namespace lk {

class StoryEditor;

// Pans and zooms the canvas: the secondary or middle button drags it (and keeps it gliding a
// little after), the wheel zooms about the pointer, a secondary click on empty canvas opens the
// menu of new slates. Sits on the full-screen backdrop behind the slates.
//
// The camera follows an orthographic model: `size` is half the view's height in camera units,
// 128 shows the canvas at its drawn size, 512 four times smaller, 32 four times larger.
class CameraConstroller : public Component,
                          public IBeginDragHandler,
                          public IDragHandler,
                          public IEndDragHandler,
                          public IPointerClickHandler,
                          public IScrollHandler {
  public:
    static constexpr float kDefaultSize = 128, kMinSize = 32, kMaxSize = 512;
    StoryEditor* editor = nullptr;
    Node* world = nullptr;            // the layer of slates and wires the camera looks at
    Vec2 canvasSize{16000, 10000};    // world units the view stays inside
    Vec2 position;                    // world point at the middle of the view
    float size = kDefaultSize;        // the orthographic size now
    float targetZoom = kDefaultSize;  // the size it moves towards
    Vec2 inertia;
    int usedButton = -1;
    bool dragging = false;

    // One canvas pixel in world units at the current size.
    float PixelSize() const { return size / kDefaultSize; }
    Vec2 ScreenToWorld(Vec2 screen) const;
    Vec2 WorldToScreen(Vec2 world) const;
    // The zoom step of one wheel value s.
    static float ZoomAfterScroll(float targetZoom, float s);
    // The clamp of a camera position to the canvas, with view half-sizes w and h.
    static Vec2 Clamp(Vec2 position, float w, float h, Vec2 canvas);
    void CentreOn(Vec2 world);
    void Apply();  // moves the world layer to show the camera's view

    void OnBeginDrag(PointerEvent& e) override;
    void OnDrag(PointerEvent& e) override;
    void OnEndDrag(PointerEvent& e) override;
    void OnPointerClick(PointerEvent& e) override;
    void OnScroll(PointerEvent& e, float amount) override;
    std::string TypeName() const override { return "CameraConstroller"; }

  protected:
    void Start() override;
    void Update(float dt) override;

  private:
    Vec2 zoomAnchorScreen_;
    Vec2 zoomAnchorWorld_;
    bool zoomAnchored_ = false;
};

}  // namespace lk
