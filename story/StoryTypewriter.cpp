/*
 * Reveals a text at a steady rate: ShowText resets the clock, Update turns elapsed time into a
 * count of visible characters, and Finish ends a run from any of the three ways in.
 */
#include "story/StoryTypewriter.h"

#include "engine/ui/RichText.h"
#include "engine/ui/Widgets.h"

namespace lk {

void StoryTypewriter::ShowText(const std::string& value) {
    if (!text) return;
    text->text = value;
    total_ = RichText::VisibleCharacterCount(value);
    shown_ = 0;
    clock_ = 0;
    typing_ = true;
    text->maxVisibleCharacters = 0;
    if (total_ == 0) Finish();
}

void StoryTypewriter::SkipTypewriter() {
    if (typing_) Finish();
}

void StoryTypewriter::Update(float dt) {
    if (!typing_ || !text) return;
    clock_ += dt;
    // After 0.1 s at 45 a second this is 4.5, cut to 4.
    const int due = static_cast<int>(clock_ * charactersPerSecond);
    if (due >= total_) {
        Finish();
        return;
    }
    shown_ = due;
    text->maxVisibleCharacters = due;
}

void StoryTypewriter::Finish() {
    typing_ = false;
    shown_ = total_;
    if (text) text->maxVisibleCharacters = -1;
    onTextShown.Raise();
}

}  // namespace lk
