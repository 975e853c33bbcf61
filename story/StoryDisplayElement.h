#pragma once
#include "engine/scene/Component.h"

#include <cstdint>
#include <string>

namespace lk {

class Text;

// One piece of a story page (an option button, a reward, the close button), shown in two steps:
// set up with its text while its content stays hidden, then revealed with a pop.
class StoryDisplayElement : public Component {
  public:
    Node* objectHolder = nullptr;  // the visible content
    Text* displayText = nullptr;   // optional
    float popSeconds = 0.22f;

    // Sets the text (when there is a text), shows the element and hides its content.
    void Setup(const std::string& text);
    void SetActive(bool active);
    void Reveal();
    bool Revealed() const;
    std::string TypeName() const override { return "StoryDisplayElement"; }

  private:
    uint64_t pop_ = 0;
};

}  // namespace lk
