#pragma once
#include "engine/anim/Ease.h"

#include <vector>

namespace lk {

// A curve of keys (time, value); between two keys the value follows the later key's easing.
struct TransitionCurve {
    struct Key {
        float time = 0;
        float value = 0;
        Ease ease = Ease::Linear;  // from the previous key to this one
    };
    std::vector<Key> keys{{0, 0, Ease::Linear}, {1, 1, Ease::Linear}};

    // The straight line from (0, 0) to (1, 1) shaped by one easing.
    static TransitionCurve Eased(Ease ease) {
        TransitionCurve c;
        c.keys = {{0, 0, Ease::Linear}, {1, 1, ease}};
        return c;
    }
    float StartTime() const { return keys.empty() ? 0 : keys.front().time; }
    float EndTime() const { return keys.empty() ? 0 : keys.back().time; }
    float Evaluate(float t) const;
};

}  // namespace lk
