#pragma once
#include "engine/scene/Component.h"
#include "engine/ui/KeyboardNavigator.h"

#include <string>

namespace lk {

class MergeSlot;

// Enter on a tile from the keyboard: a monster there is picked up to be carried (a finger would
// drag it); a monster that is down, a present or an empty tile is tapped as a finger would.
class SlotKeys : public Component, public IKeyboardPress {
  public:
    MergeSlot* slot = nullptr;

    bool OnKeyboardPress() override;
    std::string KeyboardHint() const override;
    std::string TypeName() const override { return "SlotKeys"; }
};

}  // namespace lk
