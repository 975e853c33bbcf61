#pragma once
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/TextEditing.h"
#include "engine/ui/Widgets.h"

#include <string>

namespace lk {

// A single line of text the player types: a press puts the caret under the finger and takes the
// keyboard, a drag or shift with the arrows selects, a double press selects everything; Home,
// End, Backspace, Delete, and copy, cut and paste with Ctrl+C, X and V. Enter submits, Escape or
// a press elsewhere ends the editing. The text never holds more than characterLimit characters
// and never splits one.
class InputField : public Component,
                   public IPointerDownHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IKeyboardHandler {
  public:
    // The field under parent: its box, the text, the placeholder, the selection and the caret.
    static InputField* Create(Node* parent, const std::string& name, Vec2 pos, Vec2 size,
                              float fontSize = 48);

    Image* background = nullptr;
    Text* textComponent = nullptr;
    Text* placeholder = nullptr;
    Image* caret = nullptr;
    Image* selection = nullptr;
    float padding = 28;
    float caretBlinkRate = 0.53f;  // seconds shown, then as long hidden
    float doubleClickTime = 0.4f;
    bool interactable = true;
    Color focusedOutline = Color::RGB(0x4fd1ff);
    Color idleOutline = Color::RGB(0x1a1020);

    // The text after each change the player makes (and SetText, unless told not to).
    Event<const std::string&> onChange;
    // Enter was pressed: the text as it stands.
    Event<const std::string&> onSubmit;
    // The editing ended (Enter, Escape, or a press elsewhere).
    Event<const std::string&> onEndEdit;

    const std::string& GetText() const { return edit_.text; }
    void SetText(const std::string& s, bool notify = true);
    void SetPlaceholder(const std::string& s);
    void SetCharacterLimit(int limit);
    int CharacterLimit() const { return edit_.characterLimit; }
    const TextEditing& Editing() const { return edit_; }
    const std::string& Composition() const { return composition_; }

    void Focus();
    void Blur();
    bool IsFocused() const;
    bool CaretVisible() const;
    // The byte offset of the caret nearest a canvas point.
    size_t IndexAt(Vec2 canvasPoint) const;

    void OnPointerDown(PointerEvent& e) override;
    void OnBeginDrag(PointerEvent& e) override;
    void OnDrag(PointerEvent& e) override;
    void OnKeyDown(int key, int mods) override;
    void OnTextInput(const std::string& text) override;
    void OnTextEditing(const std::string& composition) override;
    void OnFocusChanged(bool focused) override;
    std::string TypeName() const override { return "InputField"; }

  protected:
    void Update(float dt) override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void Changed();
    void Refresh();
    float PrefixWidth(size_t bytes) const;
    TextEditing edit_;
    std::string composition_;
    float scroll_ = 0;
    float blink_ = 0;
    double lastPress_ = -10;
    Vec2 lastPressAt_;
    bool focused_ = false;
};

class Clipboard;
class GameContext;

// The clipboard of the run: the platform's, or one kept in memory where there is none.
Clipboard& ClipboardOf(GameContext& ctx);
// The Ctrl keys every text field shares: A selects all, C copies and X cuts the selection.
// V gives back the clipboard's text in `paste`, for the field to insert its own way.
void EditByClipboardKey(GameContext& ctx, TextEditing& edit, int key, std::string& paste);

}  // namespace lk
