#pragma once
#include "presentation/AudioManager.h"

#include <vector>

namespace lk {

// The game's sound table, shared by every run in the process. Its clips are synthesised when
// first played, or ahead of time by PrepareSoundTable; until then they cost nothing, so a start,
// a headless run or a machine without sound never waits for them.
const std::vector<KeySoundPair>& SoundTable();
// Has every clip of the table made in the background, so that none waits at its first play.
void PrepareSoundTable();
// The same keys and variants with empty clips, for runs where nothing is heard.
const std::vector<KeySoundPair>& SilentSoundTable();
// The music loop, made when first played (a device that plays it has it made in the background).
AudioClipPtr MusicLoop();

}  // namespace lk
