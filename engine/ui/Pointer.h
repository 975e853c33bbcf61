#pragma once
#include "engine/core/Math.h"

#include <string>
#include <vector>

namespace lk {

class Node;
class Graphic;

struct RaycastHit {
    Node* node = nullptr;
    Graphic* graphic = nullptr;
    std::string tag;
};

struct PointerEvent {
    Vec2 position;  // canvas pixels
    Vec2 pressPosition;
    Vec2 delta;  // since the last move
    bool dragging = false;
    Node* pressNode = nullptr;     // what the press hit first
    std::vector<RaycastHit> hits;  // everything under the pointer now, top first
};

struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEvent&) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEvent&) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEvent&) = 0;
};
struct IPointerEnterHandler {
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEvent&) = 0;
};
struct IPointerExitHandler {
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEvent&) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEvent&) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEvent&) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEvent&) = 0;
};
struct IDropHandler {
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEvent&) = 0;
};
struct IScrollHandler {
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEvent&, float amount) = 0;
};

}  // namespace lk
