/*
 * Turns elapsed time into a shift for each backdrop layer. Update grows the offset every frame,
 * but Apply runs when the ambient tick moves on or a view's shift count differs from its look's
 * layer count.
 */
#include "presentation/ParallaxBackground.h"

#include "engine/ui/AmbientTick.h"
#include "presentation/backdrops/BackdropView.h"

#include <cmath>

namespace lk {

double ParallaxBackground::Factor(int i) const {
    if (i < 0) return std::pow(static_cast<double>(diff), i);
    if (!(factorsFor_ == diff)) {
        factors_.clear();
        factorsFor_ = diff;
    }
    // Grows the cache on demand; at 0.875 it holds 1, 0.875, 0.765625 and so on.
    while (factors_.size() <= static_cast<size_t>(i))
        factors_.push_back(std::pow(static_cast<double>(diff), static_cast<int>(factors_.size())));
    return factors_[static_cast<size_t>(i)];
}

float ParallaxBackground::LayerOffset(int i) const {
    const double shift = offset * Factor(i);
    // Taking off the floor keeps negative offsets in range too: 8.75 gives 0.75, and -0.25 also
    // gives 0.75.
    return static_cast<float>(shift - std::floor(shift));
}

void ParallaxBackground::Apply() {
    for (BackdropView* view : backgrounds) {
        if (!view) continue;
        const size_t layers = view->Look() ? view->Look()->layers.size() : 0;
        // Matching the sizes here is what stops Update from treating the view as fresh again.
        view->layerOffsets.resize(layers);
        for (size_t i = 0; i < layers; ++i) view->layerOffsets[i] = LayerOffset(static_cast<int>(i));
    }
}

void ParallaxBackground::Update(float dt) {
    offset += static_cast<double>(scrollSpeed) * dt;
    // A picture given a new look has no shifts yet: all take them at once, so that it comes in
    // scrolled as far as the others.
    bool fresh = false;
    for (const BackdropView* view : backgrounds)
        if (view && view->Look() && view->layerOffsets.size() != view->Look()->layers.size()) fresh = true;
    if (const int64_t tick = AmbientTick(Ctx()); tick != tick_ || fresh) {
        tick_ = tick;
        Apply();
    }
}

}  // namespace lk
