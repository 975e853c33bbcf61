#pragma once
#include "engine/scene/Component.h"

#include <vector>

namespace lk {

class BackdropView;

// Scrolls the backdrops' layers: each frame the offset grows by the scroll speed, and layer i
// (nearest first) is shifted by offset × diff^i widths, so farther layers drift slower. The
// pictures take the shifts on the ambient ticks (see AmbientTick).
class ParallaxBackground : public Component {
  public:
    std::vector<BackdropView*> backgrounds;  // every picture that scrolls together
    double offset = 0;                       // a double, so that hours of play never make the layers stutter
    float diff = 0.875f;
    float scrollSpeed = 1;

    // The shift of layer i, in widths, kept within [0, 1).
    float LayerOffset(int i) const;
    // Writes the shifts into every picture; Update does it each frame.
    void Apply();
    std::string TypeName() const override { return "ParallaxBackground"; }

  protected:
    void Update(float dt) override;

  private:
    double Factor(int i) const;
    // diff^i of each layer, worked out again only when diff changes.
    mutable std::vector<double> factors_;
    mutable float factorsFor_ = 0;
    int64_t tick_ = -1;
};

}  // namespace lk
