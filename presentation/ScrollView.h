#pragma once
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/Widgets.h"

#include <string>

namespace lk {

class Node;

// Marks the groups the scroll view adds to hide rows that are out of view; a row's own group
// is never touched.
class ScrollCullGroup : public Group {
  public:
    std::string TypeName() const override { return "ScrollCullGroup"; }
};

// A vertical list in a masked window that the finger drags and the wheel scrolls. It stacks the
// content's active children top to bottom, keeps the list inside the window (no overscroll),
// glides on after a flick and slows down, and hides rows that are wholly out of view so they
// are neither drawn nor pressed.
class ScrollView : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
  public:
    Node* content = nullptr;  // a child of the window; its origin is its top centre
    bool inertia = true;
    float decelerationRate = 0.135f;  // share of the speed kept after one second of gliding
    float scrollSensitivity = 120;    // canvas pixels per wheel notch
    bool layoutContent = true;
    float spacing = 20, paddingTop = 16, paddingBottom = 16;
    bool cullHidden = true;
    // The new normalised position whenever the list moves.
    Event<float> onValueChanged;

    // The window (this node, clear, masked, catching drags) with its content, under parent.
    static ScrollView* Create(Node* parent, const std::string& name, Vec2 pos, Vec2 size);

    // 1 at the top, 0 at the bottom; 1 when everything fits.
    float NormalizedPosition() const;
    void SetNormalizedPosition(float v);
    // How far the content is scrolled up, in canvas pixels of the window.
    float Offset() const { return offset_; }
    float MaxOffset() const;
    float ContentHeight() const { return contentHeight_; }
    float Velocity() const { return velocity_; }
    bool IsDragging() const { return dragging_; }
    void StopMovement() { velocity_ = 0; }
    // Scrolls the least amount that brings the child wholly into view.
    void EnsureVisible(const Node* child);
    // Lays the rows out and places the content now, rather than at the end of the frame.
    void Rebuild();

    void OnBeginDrag(PointerEvent& e) override;
    void OnDrag(PointerEvent& e) override;
    void OnEndDrag(PointerEvent& e) override;
    void OnScroll(PointerEvent& e, float amount) override;
    std::string TypeName() const override { return "ScrollView"; }

  protected:
    void LateUpdate(float dt) override;
    void OnDisable() override;

  private:
    float ViewHeight() const;
    float ToLocal(float canvasDy) const;
    void Layout();
    void SetOffset(float o);
    void Apply();
    float offset_ = 0;
    float velocity_ = 0;
    float contentHeight_ = 0;
    float dragThisFrame_ = 0;
    float lastReported_ = -1;
    bool dragging_ = false;
};

}  // namespace lk
