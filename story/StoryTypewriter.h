#pragma once
#include "engine/core/Event.h"
#include "engine/scene/Component.h"

#include <string>

namespace lk {

class Text;

// Types a text out a character at a time on its Text (through maxVisibleCharacters) and says
// when all of it shows, whether typed to the end or finished at once by a tap.
class StoryTypewriter : public Component {
  public:
    Text* text = nullptr;
    float charactersPerSecond = 45;
    // Raised once per text, when every character shows.
    Event<> onTextShown;

    // Starts typing `value` from its first character; an empty text is shown at once.
    void ShowText(const std::string& value);
    // Shows the rest at once; raises onTextShown when it was still typing.
    void SkipTypewriter();
    bool Typing() const { return typing_; }
    int Shown() const { return shown_; }
    int Total() const { return total_; }
    std::string TypeName() const override { return "StoryTypewriter"; }

  protected:
    void Update(float dt) override;

  private:
    void Finish();
    bool typing_ = false;
    float clock_ = 0;
    int shown_ = 0, total_ = 0;
};

}  // namespace lk
