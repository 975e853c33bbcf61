#pragma once
#include "engine/run/Routine.h"
#include "engine/scene/Component.h"

#include <functional>

namespace lk {

class Image;
class Text;

// The progress bar a chest shows under a revealed card: it pops in at the spirit's cards before
// the new one and fills by that card; a spirit at its top level pays gems instead.
class SpiritCounter : public Component {
  public:
    static constexpr float kEntranceSeconds = 0.5f;
    static constexpr float kFillSeconds = 0.5f;
    static constexpr int kMaxLevelGems = 4;

    Text* counterText = nullptr;
    Image* counterDisplay = nullptr;  // the fill
    Node* levelUpText = nullptr;
    Node* gemTarget = nullptr;  // where the gems of a card past the top level fly from

    void Display(int from, int capacity, bool max, std::function<void()> onComplete);
    std::string TypeName() const override { return "SpiritCounter"; }

  protected:
    void LateUpdate(float dt) override;

  private:
    Routine Run(int from, int capacity, bool max, std::function<void()> onComplete);
    uint64_t routine_ = 0;
    float textScale_ = 1;
};

}  // namespace lk
