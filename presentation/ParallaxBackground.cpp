#include "presentation/ParallaxBackground.h"

#include "presentation/backdrops/BackdropView.h"

#include <cmath>

namespace lk {

float ParallaxBackground::LayerOffset(int i) const {
    const double shift = offset * std::pow(static_cast<double>(diff), i);
    return static_cast<float>(shift - std::floor(shift));
}

void ParallaxBackground::Apply() {
    for (BackdropView* view : backgrounds) {
        if (!view) continue;
        const size_t layers = view->Look() ? view->Look()->layers.size() : 0;
        view->layerOffsets.resize(layers);
        for (size_t i = 0; i < layers; ++i) view->layerOffsets[i] = LayerOffset(static_cast<int>(i));
    }
}

void ParallaxBackground::Update(float dt) {
    offset += static_cast<double>(scrollSpeed) * dt;
    Apply();
}

}  // namespace lk
