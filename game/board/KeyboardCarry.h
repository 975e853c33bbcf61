#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/Pointer.h"

#include <memory>
#include <string>

namespace lk {

class GameContext;
class KeyboardNavigator;
class MergeSlot;

// Carries a monster across the board from the keyboard, as a finger drags it: Enter picks it up
// (the drag begins), the arrows take it from tile to tile (it hovers over each, which lights as
// under a finger), Enter lets go there (the drag ends on that tile, so the board's own rules
// merge, move or swap it) and Esc, or a press of the pointer, puts it back. While it is held it
// takes the keys.
class KeyboardCarry : public Component, public IKeyboardHandler {
  public:
    static KeyboardCarry* Instance(GameContext& ctx);
    // How far above its tile a carried monster hovers, and how far it bobs there.
    float lift = 60;
    float bob = 6;

    // Picks up the slot's monster; false when it cannot be carried (nothing there, or knocked
    // out: then Enter is a tap, which revives it).
    bool PickUp(MergeSlot* slot);
    MergeSlot* Held() const;
    // The tile it hovers over now (its own at first).
    MergeSlot* Over() const;
    // What Enter and Esc would do now, as the ring's caption says it.
    std::string Advice() const;

    void OnKeyDown(int key, int mods) override;
    void OnTextInput(const std::string&) override {}
    void OnFocusChanged(bool focused) override;
    bool WantsText() const override { return false; }
    std::string TypeName() const override { return "KeyboardCarry"; }

  protected:
    void Awake() override;
    void Update(float dt) override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    KeyboardNavigator* Nav();
    void HoverOver(MergeSlot* slot);
    void Place();
    // Lets go over the tile it hovers over (`drop`), or puts it back; either way the drag ends.
    void LetGo(bool drop);
    MergeSlot* held_ = nullptr;
    MergeSlot* over_ = nullptr;
    std::weak_ptr<void> heldAlive_, overAlive_;
    float time_ = 0;
    int coveredFrames_ = 0;
    static constexpr int kCoveredFrames = 15;
};

}  // namespace lk
