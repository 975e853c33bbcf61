#pragma once
#include "engine/core/Math.h"
#include "engine/ui/Pointer.h"

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <string>
#include <vector>

namespace lk {

class GameContext;
class Node;
class Component;

// Every hit under a canvas point, top first: later siblings and children above their parents.
std::vector<RaycastHit> Raycast(GameContext& ctx, Vec2 point);

// Turns raw presses into pointer events on the hit node or its nearest handling ancestor.
// Raw input is queued by the backend or the test driver and routed at the start of a frame.
class InputSystem {
  public:
    enum class RawKind { Down, Move, Up, Back, Scroll, Key, Text, Editing, Touches, Middle };
    struct Raw {
        RawKind kind;
        Vec2 position;
        float amount = 0;
        int key = 0;
        int mods = 0;
        std::string text;
    };

    explicit InputSystem(GameContext& ctx) : ctx_(ctx) {}
    // `button` is a PointerButton; the press runs until the release of the same button.
    void PointerDown(Vec2 canvasPos, int button = 0) {
        queue_.push_back({RawKind::Down, canvasPos, 0, button, 0, {}});
    }
    void PointerMove(Vec2 canvasPos) { queue_.push_back({RawKind::Move, canvasPos, 0, 0, 0, {}}); }
    void PointerUp(Vec2 canvasPos, int button = 0) {
        queue_.push_back({RawKind::Up, canvasPos, 0, button, 0, {}});
    }
    void Scroll(Vec2 canvasPos, float amount) {
        queue_.push_back({RawKind::Scroll, canvasPos, amount, 0, 0, {}});
    }
    void BackKey() { queue_.push_back({RawKind::Back, {}, 0, 0, 0, {}}); }
    void KeyDown(int key, int mods = 0) { queue_.push_back({RawKind::Key, {}, 0, key, mods, {}}); }
    void TextInput(const std::string& text) { queue_.push_back({RawKind::Text, {}, 0, 0, 0, text}); }
    // A finger went down with this many on the screen (the first is also the pointer).
    void TouchesDown(int count) { queue_.push_back({RawKind::Touches, {}, 0, count, 0, {}}); }
    void MiddleButtonDown() { queue_.push_back({RawKind::Middle, {}, 0, 0, 0, {}}); }
    void TextEditing(const std::string& text) { queue_.push_back({RawKind::Editing, {}, 0, 0, 0, text}); }

    // The keyboard focus: one component that is also an IKeyboardHandler, or none. While a
    // field holds it, keys and text go to it, the back key only ends its editing, and a press
    // anywhere outside it takes the focus away.
    void SetFocus(Component* handler);
    void ClearFocus();
    void ClearFocus(const Component* ifHeldBy);
    Component* Focused() const;
    bool HasFocus() const { return Focused() != nullptr; }
    // Told true when typed text is wanted (the backend starts the system's text input, which
    // brings up a phone's keyboard) and false when it no longer is.
    std::function<void(bool)> onTextInputWanted;

    void Route();

    // Called at the start of every routing, with the raw events of this frame, before any of
    // them is routed: a recording notes them, a replay puts the recorded ones in their place.
    std::function<void(std::vector<Raw>& frameEvents)> onRoute;

    // This frame's back key press; read by whoever handles back.
    bool GetBackDown() const { return backDown_; }
    bool GetKeyDown(int key) const { return keysDown_.count(key) > 0; }
    // The key pressed this frame with exactly these modifiers (keymods bits), outside any field.
    bool GetKeyDown(int key, int mods) const { return chords_.count({key, mods}) > 0; }
    // The most fingers on the screen when one went down this frame; 0 when none went down.
    int GetTouchesDown() const { return touchesDown_; }
    bool GetMiddleButtonDown() const { return middleDown_; }
    bool PointerHeld() const { return held_; }
    Vec2 PointerPosition() const { return pos_; }
    bool Dragging() const { return dragging_; }
    float dragThreshold = 12;  // canvas pixels before a press becomes a drag
    // Whether the window passes on the secondary and middle mouse buttons (the story editor's
    // canvas); the game's screens know only the primary one.
    bool otherButtons = false;
    int PressedButton() const { return button_; }
    // Whether a press or a release of that button was routed this frame (menus close on them).
    bool GetButtonDown(int button) const { return (downMask_ >> button) & 1u; }
    bool GetButtonUp(int button) const { return (upMask_ >> button) & 1u; }

  private:
    struct Target {
        Node* node = nullptr;
        std::weak_ptr<void> alive;
        bool Valid() const { return node && !alive.expired(); }
    };
    template <class H>
    Target FindHandler(Node* from);
    void Down(Vec2 p, int button = 0);
    void Move(Vec2 p);
    void Up(Vec2 p, int button = -1);
    void Hover(Vec2 p, PointerEvent& e);
    PointerEvent MakeEvent(Vec2 p);

    // The last raycast, kept while nothing could have changed the scene: a press right after
    // the move to the same point (a tap) reuses it. Any handler called, or a new frame, drops it.
    std::vector<RaycastHit> Hits(Vec2 p);
    void Touched() { hitsValid_ = false; }
    std::vector<RaycastHit> hits_;
    Vec2 hitsAt_;
    bool hitsValid_ = false;

    GameContext& ctx_;
    std::vector<Raw> queue_;
    bool backDown_ = false;
    int touchesDown_ = 0;
    bool middleDown_ = false;
    std::set<int> keysDown_;
    std::set<std::pair<int, int>> chords_;
    bool held_ = false;
    bool dragging_ = false;
    int button_ = 0;
    unsigned downMask_ = 0, upMask_ = 0;
    Vec2 pos_, pressPos_;
    Target press_, click_, drag_, pressHit_;
    std::vector<Target> hovered_;
    Target focus_;
    Component* focusComponent_ = nullptr;
    IKeyboardHandler* focusHandler_ = nullptr;
    bool focusTyped_ = false;  // the focus asked for typed text
};

}  // namespace lk
