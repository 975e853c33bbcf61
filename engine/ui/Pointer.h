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

// Which mouse button a press is of; touches and the game know only the primary one.
namespace PointerButton {
inline constexpr int Primary = 0;
inline constexpr int Secondary = 1;
inline constexpr int Middle = 2;
}  // namespace PointerButton

struct PointerEvent {
    Vec2 position;  // canvas pixels
    Vec2 pressPosition;
    Vec2 delta;  // since the last move
    bool dragging = false;
    int button = PointerButton::Primary;  // of the press in progress
    Node* pressNode = nullptr;            // what the press hit first
    std::vector<RaycastHit> hits;         // everything under the pointer now, top first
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

// Whatever holds the keyboard focus (a text field, a monster carried by the keys): keys and
// typed text go to it, not the game.
struct IKeyboardHandler {
    virtual ~IKeyboardHandler() = default;
    virtual void OnKeyDown(int key, int mods) = 0;
    // Typed text, UTF-8: one character or a word an input method committed.
    virtual void OnTextInput(const std::string& text) = 0;
    // What an input method is composing, not yet typed; empty when it is done.
    virtual void OnTextEditing(const std::string& composition) { (void)composition; }
    virtual void OnFocusChanged(bool focused) = 0;
    // Whether it takes typed text (a field does; a monster carried from the keyboard does not,
    // and a phone's keyboard stays down for it).
    virtual bool WantsText() const { return true; }
};

}  // namespace lk
