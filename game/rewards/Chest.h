#pragma once
#include <string>

namespace lk {

// One kind of chest: how many spirit cards it holds and its two pictures (icon names).
struct Chest {
    int spiritCount = 1;
    std::string closedSprite;
    std::string openSprite;
};

// Where the opening sequence is; the screen's looks follow it.
enum class ChestState { Spawning = 0, Waiting = 1, Ready = 2, Opening = 3, Displaying = 4, Done = 5 };

}  // namespace lk
