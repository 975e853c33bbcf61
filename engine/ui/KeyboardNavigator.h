#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <memory>
#include <string>
#include <vector>

namespace lk {

class Image;
class Node;

// Plays the interface from the keyboard: Tab and Shift+Tab walk the pressable things in reading
// order, the arrows go to the nearest one in their direction, Enter or Space presses the one
// in focus. Only what a tap at its centre would reach takes part, so a card covers the board
// for the keyboard as it does for a finger. A ring shows the focus while the keys are in use; a
// pointer press hides it again.
class KeyboardNavigator : public Component {
  public:
    // The ring; the builder puts it above everything and gives it its look.
    Image* ring = nullptr;
    // How far the ring stands out around the focused thing.
    float ringMargin = 10;

    // What can be pressed from the keyboard now, in reading order (top to bottom, then left to
    // right).
    std::vector<Node*> Reachable();
    Node* Focused() const;
    bool RingShown() const;
    // Moves the focus by Tab steps (negative goes back) or in a direction; true when it moved.
    bool Step(int steps);
    bool MoveToward(Vec2 direction);
    // Presses the focused thing the way a tap would; false when nothing is in focus.
    bool Press();
    void Focus(Node* n);
    std::string TypeName() const override { return "KeyboardNavigator"; }

  protected:
    void Update(float dt) override;
    void LateUpdate(float dt) override;

  private:
    bool IsReachable(Node* n);
    Node* focus_ = nullptr;
    std::weak_ptr<void> alive_;
    bool shown_ = false;
    int coveredFrames_ = 0;
    static constexpr int kCoveredFrames = 15;
};

}  // namespace lk
