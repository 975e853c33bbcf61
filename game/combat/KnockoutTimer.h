#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <memory>

namespace lk {

class Image;
class Node;

// The countdown over a knocked-out monster: a dial whose fill empties as it recovers. It rides
// on the monster's figure wherever that goes, and can be hidden while the reviver works on it.
class KnockoutTimer : public Component {
  public:
    Image* fill = nullptr;
    Node* dial = nullptr;  // what is drawn; the timer itself stays awake to follow
    Vec2 offset;           // from the followed figure's origin, in canvas pixels

    void SetValue(float v);
    float Value() const { return value_; }
    void Follow(Node* target);
    void SetHidden(bool hidden);
    bool Hidden() const { return hidden_; }
    // Drawn right now: not hidden and over a figure that is itself on screen.
    bool Shown() const;
    std::string TypeName() const override { return "KnockoutTimer"; }

  protected:
    void LateUpdate(float dt) override;

  private:
    void Place();
    Node* target_ = nullptr;
    std::weak_ptr<void> targetAlive_;
    float value_ = 1;
    bool hidden_ = false;
};

}  // namespace lk
