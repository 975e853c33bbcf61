#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <vector>

namespace lk {

class ParticleBurst;
class Random;

// Hue, saturation and value of a colour (hue in [0, 1)).
struct Hsv {
    float h = 0, s = 0, v = 0;
};
Hsv ToHsv(Color c);
Color FromHsv(Hsv hsv, float alpha = 1);

// A burst effect that takes on any colour: every colour of its particles gets the new hue and
// keeps its own saturation and value, so a white spark stays white and a deep key stays deep.
// Effects on nodes below it follow it when emitted with children.
class ParticleSystemHueShifter : public Component {
  public:
    ParticleBurst* particles = nullptr;
    int countToEmit = 18;
    std::vector<ParticleSystemHueShifter*> subEmitters;  // itself and those below, found once

    void SetColour(Color colour);
    void EmitAsColour(Color colour, bool withChildren);
    void EmitAsRandomColour(Random& looks);
    // A copy of this effect (and its particles' settings) on a new node under `parent`.
    ParticleSystemHueShifter* Clone(Node* parent) const;
    std::string TypeName() const override { return "ParticleSystemHueShifter"; }

  protected:
    void Awake() override;

  private:
    void FindSubEmitters();
    std::vector<Color> keys_;  // the colours as authored
    bool found_ = false;
};

}  // namespace lk
