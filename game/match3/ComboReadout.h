#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <vector>

namespace lk {

class Text;

// "COMBO X7": pops in white, bigger and tilted the longer the combo, settles into its tier's
// colour, and fades a second after the action ends.
class ComboReadout : public Component {
  public:
    Text* textComponent = nullptr;
    std::vector<Color> tierColours{colors::White};
    Vec2 scale{1.3f, 1.3f};  // the pop's base scale
    float eulerAngles = -6;  // the pop's base tilt, degrees
    float transitionSpeed = 4;
    int currentValue = 0;
    Color targetColour = colors::White.WithAlpha(0);

    void Setup(int value);
    void FadeOut();
    // The tier colour a combo of this size settles into.
    Color TierColour(int value) const;
    std::string TypeName() const override { return "ComboReadout"; }

  protected:
    void Awake() override;
    void Update(float dt) override;
};

}  // namespace lk
