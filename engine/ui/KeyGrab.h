#pragma once
#include "engine/scene/Component.h"
#include "engine/ui/Pointer.h"

#include <functional>
#include <string>

namespace lk {

// Takes the keys while something picked up from the keyboard is held (a chosen piece): the keys
// go to onKey, and the back key comes as Escape. Put it on a leaf node of its own, so that any
// press of the pointer lands outside it: that, or a field taking the keys, calls onLost.
class KeyGrab : public Component, public IKeyboardHandler {
  public:
    std::function<void(int key, int mods)> onKey;
    std::function<void()> onLost;

    void Take();
    // Gives the keys back without calling onLost.
    void Release();
    bool Holding() const { return holding_; }

    void OnKeyDown(int key, int mods) override;
    void OnTextInput(const std::string&) override {}
    void OnFocusChanged(bool focused) override;
    bool WantsText() const override { return false; }
    std::string TypeName() const override { return "KeyGrab"; }

  protected:
    void OnDisable() override;

  private:
    bool holding_ = false;
};

}  // namespace lk
