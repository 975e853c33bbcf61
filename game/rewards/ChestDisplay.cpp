/*
 * Keeps a copy of a chest and swaps one picture between its closed and open sprites, closed first.
 */
#include "game/rewards/ChestDisplay.h"

#include "engine/ui/Widgets.h"

namespace lk {

void ChestDisplay::Setup(const Chest& c) {
    chest = c;
    CloseChest();
}

void ChestDisplay::OpenChest() {
    if (picture) picture->sprite = chest.openSprite;
}

void ChestDisplay::CloseChest() {
    if (picture) picture->sprite = chest.closedSprite;
}

}  // namespace lk
