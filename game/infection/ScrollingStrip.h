#pragma once
#include "engine/scene/Component.h"

#include <string>
#include <vector>

namespace lk {

// A band of scenery that scrolls sideways like a texture whose window is offset: its children
// are laid out over `width` and wrap around, shifted by offset x width.
class ScrollingStrip : public Component {
  public:
    float width = 1080;
    float offset = 0;  // in widths, as a texture offset
    std::string TypeName() const override { return "ScrollingStrip"; }

  protected:
    void Start() override;
    void LateUpdate(float dt) override;

  private:
    std::vector<float> rest_;
};

}  // namespace lk
