#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lk {

class Image;
class Node;
class Text;

// A thing on which Enter does more than a tap (a monster is picked up to be carried).
struct IKeyboardPress {
    virtual ~IKeyboardPress() = default;
    // Enter or Space on it: true when it took the press; false leaves it to be tapped.
    virtual bool OnKeyboardPress() = 0;
    // A few words on what Enter does here now, shown beside the ring; empty for none.
    virtual std::string KeyboardHint() const { return {}; }
};

// A thing with a cursor of its own (a board of pieces). It is one stop of the focus; while it
// is in focus the arrows move its cursor, and only an arrow past its edge moves the focus on.
struct IKeyboardArea {
    virtual ~IKeyboardArea() = default;
    // The focus arrives from this canvas point: the cursor goes to the nearest place.
    virtual void OnAreaFocus(Vec2 from) = 0;
    // An arrow while in focus; false when the cursor is already at that edge.
    virtual bool OnAreaArrow(Vec2 direction) = 0;
    // Enter or Space while in focus.
    virtual void OnAreaPress() = 0;
    // The cursor's box on the canvas: the ring rings it, and a tap there must reach the area.
    virtual Rect AreaCursor() const = 0;
    virtual std::string KeyboardHint() const { return {}; }
};

// Plays the interface from the keyboard: Tab and Shift+Tab walk the pressable things in reading
// order, the arrows go to the nearest one in their direction, Enter or Space presses the one
// in focus. Only what a tap at its centre would reach takes part, so a card covers the board
// for the keyboard as it does for a finger. A ring shows the focus while the keys are in use; a
// pointer press hides it again. While something is held (a monster carried, a piece chosen)
// the ring takes another colour, and whoever holds it takes the keys.
class KeyboardNavigator : public Component {
  public:
    // The ring; the builder puts it above everything and gives it its look.
    Image* ring = nullptr;
    // How far the ring stands out around the focused thing.
    float ringMargin = 10;
    Color ringColour{0.96f, 0.77f, 0.26f, 1};
    Color heldColour{0.31f, 0.82f, 1, 1};
    // The line of advice beside the ring (what Enter does), in its box; either may be missing.
    Node* captionBox = nullptr;
    Text* caption = nullptr;

    // What can be pressed from the keyboard now, in reading order (top to bottom, then left to
    // right).
    std::vector<Node*> Reachable();
    Node* Focused() const;
    bool RingShown() const;
    // Moves the focus by Tab steps (negative goes back) or in a direction; true when it moved.
    // `accept` narrows where an arrow may go (a carried monster goes from tile to tile).
    bool Step(int steps);
    bool MoveToward(Vec2 direction, const std::function<bool(Node*)>& accept = nullptr);
    // Presses the focused thing the way a tap would; false when nothing is in focus.
    bool Press();
    void Focus(Node* n);
    bool IsReachable(Node* n);
    // The box the ring rings for a thing: its own, or its cursor's for an area.
    Rect FocusBox(Node& n) const;
    // Something is held: the ring shows it, and the caption says `advice` instead of the focused
    // thing's own.
    void SetHeld(bool held, const std::string& advice = {});
    bool Held() const { return held_; }
    // The caption as it reads now; empty when none shows.
    std::string CaptionShown() const;
    std::string TypeName() const override { return "KeyboardNavigator"; }

  protected:
    void Update(float dt) override;
    void LateUpdate(float dt) override;

  private:
    // Puts the focus on n; an area arriving in focus places its cursor nearest `from`.
    void MoveFocus(Node* n, Vec2 from);
    std::string HintOf(Node* n) const;
    void PlaceCaption(const Rect& box, const std::string& text);
    Node* focus_ = nullptr;
    std::weak_ptr<void> alive_;
    bool shown_ = false;
    bool held_ = false;
    std::string heldAdvice_;
    float captionSize_ = 0;  // the caption's font size its box was fitted to
    int coveredFrames_ = 0;
    static constexpr int kCoveredFrames = 15;
};

}  // namespace lk
