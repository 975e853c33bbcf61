#pragma once
#include <cstdint>
#include "engine/scene/Component.h"

#include <string>

namespace lk {

class Text;

// The line of advice the tutorial shows over the fog: a dark rounded box with a large light
// text that pops in where it is placed and bobs gently while it waits.
class TutorialHint : public Component {
  public:
    Text* label = nullptr;
    Node* box = nullptr;  // the panel, moved and popped as a whole

    void Show(const std::string& text, float y);
    void Hide();
    bool Showing() const;
    const std::string& Shown() const;
    std::string TypeName() const override { return "TutorialHint"; }

  protected:
    void Update(float dt) override;

  private:
    float y_ = 0;
    float age_ = 0;
    int64_t tick_ = -1;  // the ambient tick the bob was last placed on
};

}  // namespace lk
