#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <string>
#include <vector>

namespace lk {

class GameContext;
class ForestBackdrop;

struct BackgroundPalette {
    std::string name;
    Color skyTop, skyBottom, farHills, nearHills, ground;
};

// The battle's painted backdrop, one palette per zone, cross-faded when the zone changes.
class BackgroundManager : public Component {
  public:
    static BackgroundManager* Instance(GameContext& ctx);
    std::vector<BackgroundPalette> backgrounds;
    ForestBackdrop* backdrop = nullptr;
    int current = 0;
    float fadeSeconds = 1.5f;

    // Starts the change to the next background and returns its index.
    int NextBackground();
    void SkipToNextBackground();
    void SetBackground(int index, bool instant);
    std::string TypeName() const override { return "BackgroundManager"; }

  protected:
    void Awake() override;
    void Update(float dt) override;

  private:
    void Apply(const BackgroundPalette& p);
    BackgroundPalette from_, to_;
    float t_ = 1;
};

}  // namespace lk
