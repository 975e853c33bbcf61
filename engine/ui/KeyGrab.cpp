/*
 * Holds the keyboard focus between Take and Release, and reports a loss it did not ask for.
 */
#include "engine/ui/KeyGrab.h"

#include "engine/scene/GameContext.h"
#include "engine/ui/InputSystem.h"

namespace lk {

void KeyGrab::Take() {
    holding_ = true;
    Ctx().Input().SetFocus(this);
}

void KeyGrab::Release() {
    // Cleared first, so the OnFocusChanged that ClearFocus sends finds nothing held and skips
    // onLost.
    holding_ = false;
    Ctx().Input().ClearFocus(this);
}

void KeyGrab::OnKeyDown(int key, int mods) {
    if (holding_ && onKey) onKey(key, mods);
}

void KeyGrab::OnFocusChanged(bool focused) {
    if (focused || !holding_) return;
    holding_ = false;
    if (onLost) onLost();
}

void KeyGrab::OnDisable() {
    if (!holding_) return;
    Release();
    if (onLost) onLost();
}

}  // namespace lk
