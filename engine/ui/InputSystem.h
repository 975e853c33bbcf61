#pragma once
#include "engine/core/Math.h"
#include "engine/ui/Pointer.h"

#include <memory>
#include <set>
#include <vector>

namespace lk {

class GameContext;
class Node;

// Every hit under a canvas point, top first: later siblings and children above their parents.
std::vector<RaycastHit> Raycast(GameContext& ctx, Vec2 point);

// Turns raw presses into pointer events on the hit node or its nearest handling ancestor.
// Raw input is queued by the backend or the test driver and routed at the start of a frame.
class InputSystem {
  public:
    enum class RawKind { Down, Move, Up, Back, Scroll, Key };
    struct Raw {
        RawKind kind;
        Vec2 position;
        float amount = 0;
        int key = 0;
    };

    explicit InputSystem(GameContext& ctx) : ctx_(ctx) {}
    void PointerDown(Vec2 canvasPos) { queue_.push_back({RawKind::Down, canvasPos}); }
    void PointerMove(Vec2 canvasPos) { queue_.push_back({RawKind::Move, canvasPos}); }
    void PointerUp(Vec2 canvasPos) { queue_.push_back({RawKind::Up, canvasPos}); }
    void Scroll(Vec2 canvasPos, float amount) { queue_.push_back({RawKind::Scroll, canvasPos, amount}); }
    void BackKey() { queue_.push_back({RawKind::Back, {}}); }
    void KeyDown(int key) { queue_.push_back({RawKind::Key, {}, 0, key}); }

    void Route();

    // This frame's back key press; read by whoever handles back.
    bool GetBackDown() const { return backDown_; }
    bool GetKeyDown(int key) const { return keysDown_.count(key) > 0; }
    bool PointerHeld() const { return held_; }
    Vec2 PointerPosition() const { return pos_; }
    bool Dragging() const { return dragging_; }
    float dragThreshold = 12;  // canvas pixels before a press becomes a drag

  private:
    struct Target {
        Node* node = nullptr;
        std::weak_ptr<void> alive;
        bool Valid() const { return node && !alive.expired(); }
    };
    template <class H>
    Target FindHandler(Node* from);
    void Down(Vec2 p);
    void Move(Vec2 p);
    void Up(Vec2 p);
    void Hover(Vec2 p, PointerEvent& e);
    PointerEvent MakeEvent(Vec2 p);

    GameContext& ctx_;
    std::vector<Raw> queue_;
    bool backDown_ = false;
    std::set<int> keysDown_;
    bool held_ = false;
    bool dragging_ = false;
    Vec2 pos_, pressPos_;
    Target press_, click_, drag_, pressHit_;
    std::vector<Target> hovered_;
};

}  // namespace lk
