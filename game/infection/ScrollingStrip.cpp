/*
 * Wraps child nodes around a band centred on zero, from rest positions captured again when their
 * number changes.
 */
#include "game/infection/ScrollingStrip.h"

#include "engine/scene/Node.h"

#include <cmath>

namespace lk {

void ScrollingStrip::Start() {
    rest_.clear();
    for (auto& c : GetNode().Children()) rest_.push_back(c->position.x);
}

void ScrollingStrip::LateUpdate(float) {
    if (rest_.size() != GetNode().ChildCount()) Start();
    const float half = width / 2;
    for (size_t i = 0; i < rest_.size(); ++i) {
        float x = rest_[i] + offset * width + half;
        x = std::fmod(x, width);
        // fmod keeps the sign, so a negative remainder is lifted into the range.
        if (x < 0) x += width;
        GetNode().Child(i)->position.x = x - half;
    }
}

}  // namespace lk
