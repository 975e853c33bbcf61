#pragma once
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/TextEditing.h"
#include "engine/ui/Widgets.h"

#include <string>

namespace lk {

// A text box of several lines for a page's body: the same editing as the one-line field (caret,
// selection, clipboard, UTF-8 from the system's text input), Enter starts a new line, and the
// text wraps in the box. The caret is drawn as a bar in the text; a selection shows in blue.
class MultiLineField : public Component, public IPointerDownHandler, public IKeyboardHandler {
  public:
    static MultiLineField* Create(Node* parent, const std::string& name, Vec2 pos, Vec2 size,
                                  float fontSize = 30);
    Image* background = nullptr;
    Text* textComponent = nullptr;
    int characterLimit = 2000;
    Event<const std::string&> onChange;

    const std::string& GetText() const { return edit_.text; }
    void SetText(const std::string& s);
    const TextEditing& Editing() const { return edit_; }
    void Focus();
    bool IsFocused() const { return focused_; }

    void OnPointerDown(PointerEvent& e) override;
    void OnKeyDown(int key, int mods) override;
    void OnTextInput(const std::string& text) override;
    void OnFocusChanged(bool focused) override;
    std::string TypeName() const override { return "MultiLineField"; }

  protected:
    void Update(float dt) override;
    void OnDestroy() override;

  private:
    void Refresh();
    void InsertLines(const std::string& s);
    TextEditing edit_;
    bool focused_ = false;
    float blink_ = 0;
};

}  // namespace lk
