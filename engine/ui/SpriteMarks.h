#pragma once
#include <map>
#include <string>

namespace lk {

// Marks the game asks to stand on some icons when the player wants colour marks: a number of
// pips along the foot of an icon whose colour alone tells its rank (a chest's wood, silver or
// gold). Reached as ctx.Statics<SpriteMarks>().
struct SpriteMarks {
    bool on = false;
    std::map<std::string, int> pips;  // by sprite name
};

}  // namespace lk
