/*
 * Evaluates a curve by finding the segment around a time, holding the end values outside the keys.
 */
#include "presentation/transitions/TransitionCurve.h"

#include <cstddef>

namespace lk {

float TransitionCurve::Evaluate(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const Key& a = keys[i - 1];
        const Key& b = keys[i];
        // Keys must stand in ascending time: the first one not before t closes its segment.
        if (t > b.time) continue;
        const float span = b.time - a.time;
        const float u = span > 0 ? (t - a.time) / span : 1;
        return a.value + (b.value - a.value) * lk::Evaluate(b.ease, u);
    }
    return keys.back().value;
}

}  // namespace lk
