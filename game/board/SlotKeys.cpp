/*
 * Connects a board tile to the keyboard: a press asks KeyboardCarry to pick up from the slot and
 * returns whether it did, while the hint follows the tile's state.
 */
#include "game/board/SlotKeys.h"

#include "engine/scene/GameContext.h"
#include "game/board/KeyboardCarry.h"
#include "game/board/MergeSlot.h"
#include "game/board/MonsterAvatar.h"

namespace lk {

bool SlotKeys::OnKeyboardPress() {
    auto* carry = KeyboardCarry::Instance(Ctx());
    // No carry object gives false, just like a refused pick-up.
    return carry && carry->PickUp(slot);
}

std::string SlotKeys::KeyboardHint() const {
    if (!slot) return {};
    switch (slot->State()) {
        case TileState::Active: {
            MonsterAvatar* av = slot->CurrentAvatar();
            return av && av->IsDead() ? "Enter: revive it" : "Enter: pick it up";
        }
        case TileState::Gift:
            return "Enter: open the present";
        default:
            return {};
    }
}

}  // namespace lk
