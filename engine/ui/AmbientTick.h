#pragma once
#include "engine/scene/GameContext.h"

#include <cstdint>

namespace lk {

// The slow ambient motion of the screen (the backdrop's drift, its stars and weather, the
// tutorial's bobbing hint and breathing spotlight) moves on common ticks, twelve a second, all on
// the same frames: a frame between two ticks shows nothing new, and the window draws nothing for
// it. Anything fast moves at every frame as before.
constexpr int64_t kStepsPerAmbientTick = 5;

inline int64_t AmbientTick(const GameContext& ctx) {
    return ctx.time.frameCount / kStepsPerAmbientTick;
}

}  // namespace lk
