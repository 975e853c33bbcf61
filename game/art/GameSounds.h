#pragma once
#include "engine/audio/AudioClip.h"

#include <string>
#include <vector>

namespace lk {

// Every sound of the game, written with the synthesiser's tools. Each clip is rebuilt the same
// way every time from its key and variant (its own fixed seed); any thread may call.
class GameSounds {
  public:
    // The clip of a sound key, named after the key; nullptr for a key we have no recipe for.
    // `variant` picks one of VariantCount(key) takes (a little higher or lower, other noise);
    // any integer is accepted and wraps around, so a random pick never misses.
    static AudioClipPtr MakeClip(const std::string& key, int variant = 0);

    // Every key MakeClip knows, the game's sound keys first, then the attack effects'.
    static std::vector<std::string> Keys();

    // How many takes a key has (1 to 3); 0 for an unknown key.
    static int VariantCount(const std::string& key);

    // The background music, `seconds` long (1 to 600; nullptr when not positive), made to loop with
    // no seam. Its peak sits well under the effects so they stay on top. Named "Music".
    static AudioClipPtr MakeMusicLoop(int seconds = 32);
};

}  // namespace lk
