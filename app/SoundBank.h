#pragma once
#include "presentation/AudioManager.h"

#include <vector>

namespace lk {

// The synthesised sound table, made once per process and shared by every run in it.
const std::vector<KeySoundPair>& SoundTable();
// The same keys and variants with empty clips, for runs where nothing is heard.
const std::vector<KeySoundPair>& SilentSoundTable();
// The music loop; made on first request only, since headless runs never play it.
AudioClipPtr MusicLoop();

}  // namespace lk
