#pragma once
#include "engine/scene/Component.h"

namespace lk {

class Slider;
class Text;

// The infection level bar of the result screen: "Level N", "xp/requirement" and the fill.
class LevelBarDisplay : public Component {
  public:
    static constexpr float kPopScale = 1.25f;
    Slider* levelBar = nullptr;
    Text* levelText = nullptr;
    Text* xpText = nullptr;

    void Setup(int level, double xp, double xpRequirement);
    void UpdateLevel(int newLevel, bool scale);
    void UpdateXpText(double xp, double xpRequirement);
    std::string TypeName() const override { return "LevelBarDisplay"; }

  protected:
    void Update(float dt) override;
};

}  // namespace lk
