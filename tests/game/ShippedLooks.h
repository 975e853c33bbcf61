#pragma once
#include "engine/scene/GameContext.h"
#include "game/looks/LookData.h"

#include <gtest/gtest.h>

#include <string>

namespace lk {

// The look book as shipped in content/looks, read once for the tests that build figures alone.
inline const LookBook& ShippedLooks() {
    static const LookBook book = [] {
        LookBook b;
        std::string error;
        EXPECT_TRUE(LoadLookBook(LAIRKEEP_CONTENT_DIR, b, error)) << error;
        return b;
    }();
    return book;
}

// Puts the shipped look book into a run that is assembled by hand instead of booted.
inline void UseShippedLooks(GameContext& ctx) {
    ctx.Statics<LookBook>() = ShippedLooks();
}

}  // namespace lk
