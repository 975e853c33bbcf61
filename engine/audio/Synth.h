#pragma once
#include "engine/audio/AudioClip.h"

namespace lk {

// The synthesiser that makes the game's clips from oscillators, noise and envelopes, so the game
// ships no audio files: its tools are in SynthKit.h, the game's recipes are the game's own.
// Nothing is shared between calls, and every function may be called from any thread.
class Synth {
  public:
    // A copy played `pitch` times faster (2 = an octave up and half as long), by linear
    // interpolation, keeping the name. Pitch is held to [1/8, 8]; a pitch that is not a positive
    // number returns the clip itself, and so does nullptr.
    static AudioClipPtr Resample(const AudioClipPtr& clip, float pitch);
};

}  // namespace lk
