#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace lk {

class Node;

// A pointing hand that shows a drag: it presses on one place, slides to another, lets go, rests,
// and does it again until hidden. The node carrying it is the fingertip; its picture hangs below.
class HandHint : public Component {
  public:
    Node* picture = nullptr;  // the hand's image, drawn from the fingertip down
    float pressSeconds = 0.3f, sweepSeconds = 1.2f, releaseSeconds = 0.25f, restSeconds = 0.45f;
    float pressedScale = 0.82f;

    // Starts showing a drag from one node's place to another's (followed as they move).
    void Show(Node* from, Node* to);
    void Hide();
    bool Showing() const;
    Node* From() const { return from_; }
    Node* To() const { return to_; }
    // Seconds of one whole gesture.
    float CycleSeconds() const { return pressSeconds + sweepSeconds + releaseSeconds + restSeconds; }
    std::string TypeName() const override { return "HandHint"; }

  protected:
    void Update(float dt) override;

  private:
    void Place();
    Node* from_ = nullptr;
    Node* to_ = nullptr;
    float t_ = 0;
};

}  // namespace lk
